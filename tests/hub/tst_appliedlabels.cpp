#include <QTest>
#include <memory>

#include "hubparts.h"
#include "hubstore.h"
#include "managerwidget.h"
#include "sendinput.h"

// The applied label templates read at start-up, and what the hub hands to
// its POS hand-off for the labels of picks.
class TstAppliedLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A keyboard-input block of this test's own.
        qputenv("YALO_SENDINPUT_KEY_SUFFIX", "-test-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    void init() { store = std::make_unique<HubStore>(); }
    void cleanup() { store.reset(); }

    void nothingApplied();
    void templatesAndElements();
    void hubHandsOverAppliedTemplates();

private:
    int addTemplate(const QString &name, int type, int apply)
    {
        return (*store)->insertSqlValue("rid,device_id,name,type,width,height,language,image_path,apply,rotate,"
                                        "offsetX,offsetY",
                                        QVariantList{"r1", "dev", name, type, 40, 30, 1, "a.png", apply, 90, 2, -1},
                                        "labelTemplete");
    }
    std::unique_ptr<HubStore> store;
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

void TstAppliedLabels::hubHandsOverAppliedTemplates()
{
    const int type0 = addTemplate("weighed", 0, 1);
    const int type2 = addTemplate("piece", 2, 1);
    (*store)->insertSqlValue("label_id,field,type", QVariantList{type0, "mc", "txt"}, "labelTempleteItem");
    (*store)->insertSqlValue("bh,mc,lsj", QVariantList{"1001", "苹果", "12.5"}, "pr");
    ManagerWidget::instance()->loadApplyLabel();
    std::unique_ptr<YaloSendInput> fromHub(hubParts().createSendInput());
    QVERIFY(fromHub);
    // Start-up reads the templates after creating the object; they follow.
    QTRY_VERIFY(fromHub->hasLabelTemplateType0() && fromHub->hasLabelTemplateType2());
    QCOMPARE(fromHub->loadLabelTemplate(type0).items.size(), 1);
    QCOMPARE(ManagerWidget::instance()->appliedLabelType0().id, type0);
    QCOMPARE(ManagerWidget::instance()->appliedLabelType2().id, type2);

    // Its labels find their product in the catalogue.
    PriceInfo pick;
    pick.code = QStringLiteral("1001");
    LabelPrint label = fromHub->loadLabelTemplate(type0);
    QVERIFY(fromHub->fillLabel(QStringLiteral("1001"), pick, label));
    QCOMPARE(label.items.first().value, QStringLiteral("苹果"));
}

QTEST_MAIN(TstAppliedLabels)
#include "tst_appliedlabels.moc"
