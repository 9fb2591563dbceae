#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "mymessagebox.h"

// Any answer ends the application's event loop with 666, after which no
// event loop of this process runs again: one answer per test program.
class TstMyMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void answerEndsLoopWith666();
};

void TstMyMessageBox::answerEndsLoopWith666()
{
    QWidget window;
    auto *box = new MyMessageBox(&window);
    QStringList seen;
    bool inspected = false;
    int result = -1;
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(0, this, [&] {
            auto *inner = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!inner)
                return;
            inspected = inner->text() == QStringLiteral("确认恢复备份？") && inner->windowTitle() == QStringLiteral("提示");
            for (QAbstractButton *button : inner->buttons()) {
                seen << button->text();
                inspected = inspected && button->size() == QSize(80, 40);
            }
            for (QAbstractButton *button : inner->buttons()) {
                if (button->text() == QStringLiteral("取消"))
                    button->click();
            }
        });
        result = box->showMessage(QStringLiteral("确认恢复备份？"), QStringLiteral("提示"), 3) ? 1 : 0;
    });
    QCOMPARE(QCoreApplication::exec(), 666);
    QVERIFY(inspected);
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, (QStringList{"取消", "确定"}));
    QCOMPARE(result, 0);   // "取消" is not the first button added
}

QTEST_MAIN(TstMyMessageBox)
#include "tst_mymessagebox.moc"
