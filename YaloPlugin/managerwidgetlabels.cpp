#include "managerwidget.h"

#include "labeltemplates.h"

QList<LabelPrint> ManagerWidget::readAppliedLabels()
{
    return readLabelTemplates(QStringLiteral("apply = 1"));
}

void ManagerWidget::loadApplyLabel()
{
    // With several applied templates of one type, the last one stays.
    for (const LabelPrint &label : readAppliedLabels()) {
        if (label.apply == 0)
            continue;
        if (label.type == 0)
            labelTemplateType0 = label;
        else if (label.type == 2)
            labelTemplateType2 = label;
    }
}
