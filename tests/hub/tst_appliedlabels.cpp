#include <QTest>
#include <memory>

#include "managerwidget.h"
#include "tempstore.h"

// The applied label templates read at start-up.
class TstAppliedLabels : public QObject
{
    Q_OBJECT

private slots:
    void init() { store = std::make_unique<TempStore>(); }
    void cleanup() { store.reset(); }

    void nothingApplied();
    void templatesAndElements();

private:
    int addTemplate(const QString &name, int type, int apply)
    {
        return (*store)->insertSqlValue("rid,device_id,name,type,width,height,language,image_path,apply,rotate,"
                                        "offsetX,offsetY",
                                        QVariantList{"r1", "dev", name, type, 40, 30, 1, "a.png", apply, 90, 2, -1},
                                        "labelTemplete");
    }
    std::unique_ptr<TempStore> store;
};

void TstAppliedLabels::nothingApplied()
{
    addTemplate("not applied", 0, 0);
    ManagerWidget::instance()->loadApplyLabel();
    QVERIFY(ManagerWidget::instance()->readAppliedLabels().isEmpty());
}

void TstAppliedLabels::templatesAndElements()
{
    const int single = addTemplate("single", 0, 1);
    addTemplate("other type", 1, 1);
    const int priced = addTemplate("priced", 2, 1);
    (*store)->insertSqlValue("label_id,field,font_size,type,value,width,height,w_wrap,h_wrap,x,y,rotate,scale,hri,"
                             "barcode_height,enable,tmlx",
                             QVariantList{single, "name", 12, "txt", "苹果", 100, 20, 1, 0, 8, 16, 90, "1.5", 2, 40,
                                          1, "EAN"},
                             "labelTempleteItem");

    const QList<LabelPrint> labels = ManagerWidget::instance()->readAppliedLabels();
    QCOMPARE(labels.size(), 3);
    ManagerWidget::instance()->loadApplyLabel();
    const LabelPrint type0 = ManagerWidget::instance()->appliedLabelType0();
    QCOMPARE(type0.id, single);
    QCOMPARE(type0.name, QString("single"));
    QCOMPARE(type0.width, 40);
    QCOMPARE(type0.rotate, 90);
    QCOMPARE(type0.offsetY, -1);
    QCOMPARE(type0.rid, QString("r1"));
    QCOMPARE(type0.items.size(), 1);
    const LabelPrintItem item = type0.items.first();
    QCOMPARE(item.field, QString("name"));
    QCOMPARE(item.value, QString("苹果"));
    QCOMPARE(item.scale, 1.5f);
    QCOMPARE(item.x, 8);
    QCOMPARE(item.hri, 2);
    QCOMPARE(item.tmlx, QString("EAN"));
    QCOMPARE(ManagerWidget::instance()->appliedLabelType2().id, priced);
}

QTEST_MAIN(TstAppliedLabels)
#include "tst_appliedlabels.moc"
