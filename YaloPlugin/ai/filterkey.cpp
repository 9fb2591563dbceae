/*
 * Lists and edits the "keyword:flag" entries of one settings row, the one chosen by condition. The
 * constructor reads them and adds a FilterItem for each. FilterEdit windows report add, rename and
 * delete through signals to the slots here. Each slot writes the store first and changes the list
 * only after the write succeeded. Switch toggles go straight to enableKeySlot, and rows are found
 * by comparing keys.
 */
#include "filterkey.h"
#include "ui_filterkey.h"

#include <QGuiApplication>
#include <QScreen>

#include "filteredit.h"
#include "filteritem.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"

FilterKey::FilterKey(QWidget *parent, const QString &condition)
    : QWidget(parent)
    , ui(new Ui::FilterKey)
    , condition(condition)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    if (!QGuiApplication::screens().isEmpty()) {
        const QSize screen = QGuiApplication::screens().first()->size();
        // Centred on the first screen; with no screen, the position from the form stays.
        move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
    }
    SqLite *db = hubStore();
    const QStringList pieces =
        db ? db->selectKeyValues({}, QStringLiteral("v"), condition, QStringLiteral("db")) : QStringList();
    for (const QString &piece : pieces) {
        // Example: "milk:1" gives milk switched on. A piece without ':' is skipped, and any part
        // after the second is ignored.
        const QStringList parts = piece.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        addItem(parts.at(0), parts.at(1).toInt() != 0);
    }
    // Only the nolearn condition changes the title; other rows keep the one from the form.
    if (condition == QLatin1String("k = 'nolearn_key'"))
        ui->label->setText(tr("不学习商品过滤关键字"));
    show();
}

FilterKey::~FilterKey()
{
    delete ui;
}

int FilterKey::rowCount() const
{
    return ui->listWidget_keys->count();
}

FilterItem *FilterKey::row(int index) const
{
    return qobject_cast<FilterItem *>(ui->listWidget_keys->itemWidget(ui->listWidget_keys->item(index)));
}

void FilterKey::addItem(const QString &key, bool enabled)
{
    auto *rowWidget = new FilterItem(key, enabled, this);
    auto *item = new QListWidgetItem;
    // Each list entry takes the size of its row widget.
    item->setSizeHint(rowWidget->size());
    ui->listWidget_keys->addItem(item);
    ui->listWidget_keys->setItemWidget(item, rowWidget);
    connect(rowWidget, &FilterItem::chgEventSig, this, &FilterKey::enableKeySlot);
}

bool FilterKey::isStorableKey(const QString &text) const
{
    // ':' separates keyword and flag in the stored pieces. A text that is empty or holds any of
    // these four characters is refused.
    static const QString separators = QStringLiteral(":;{}");
    if (text.isEmpty())
        return false;
    for (const QChar c : separators)
        if (text.contains(c))
            return false;
    return true;
}

void FilterKey::addKeySlot(QString text)
{
    bool refused = !isStorableKey(text);
    // Stops at the first listed key equal to the new text, so duplicates are refused.
    for (int i = 0; i < rowCount() && !refused; ++i)
        refused = row(i)->getKey() == text;
    if (refused) {
        new ReminderLabel(tr("失败"), this, true, 1500, 0);
        return;
    }
    // Onto the row as it is now: a keyword a device sync stored meanwhile
    // is switched on rather than stored twice, and a row a sync emptied
    // takes the keyword too.
    SqLite *db = hubStore();
    if (!db || !db->setKeyValue(condition, text, QStringLiteral("1"))) {
        notStored();
        return;
    }
    // Added to the list only after the store accepted it.
    addItem(text, true);
}

void FilterKey::enableKeySlot(QString key, QString flag)
{
    SqLite *db = hubStore();
    if (db && db->setKeyValue(condition, key, flag))
        return;
    // The switch shows what the row still has.
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i)->getKey() == key)
            row(i)->setOn(flag.toInt() == 0);
    }
    notStored();
}

void FilterKey::notStored()
{
    new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
}

void FilterKey::chgKeySlot(QString key, QString text)
{
    if (!isStorableKey(text)) {
        new ReminderLabel(tr("失败"), this, true, 1500, 0);
        return;
    }
    SqLite *db = hubStore();
    if (!db || !db->renameKeyValue(condition, key, text)) {
        notStored();
        return;
    }
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i)->getKey() == key) {
            // Renames only the first matching row, the same one a duplicate check would let exist.
            row(i)->setKey(text);
            break;
        }
    }
}

void FilterKey::delKeySlot(QString key)
{
    // With an empty list there is nothing to delete, and the store is not touched either.
    if (rowCount() == 0)
        return;
    SqLite *db = hubStore();
    if (!db || !db->removeKeyValue(condition, key)) {
        notStored();
        return;
    }
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i)->getKey() == key) {
            // takeItem removes the entry from the list, and delete frees it.
            delete ui->listWidget_keys->takeItem(i);
            break;
        }
    }
}

void FilterKey::on_pushButton_exit_clicked()
{
    emit closeEventSig();
    close();
}

void FilterKey::on_pushButton_add_clicked()
{
    // With no parent, the editor is its own modal top-level window and deletes itself when closed.
    auto *edit = new FilterEdit(nullptr);
    connect(edit, &FilterEdit::addEventSig, this, &FilterKey::addKeySlot);
    edit->setCurrentPage(2);
}

void FilterKey::on_listWidget_keys_itemClicked(QListWidgetItem *item)
{
    auto *rowWidget = qobject_cast<FilterItem *>(ui->listWidget_keys->itemWidget(item));
    if (!rowWidget)
        return;
    auto *edit = new FilterEdit(nullptr);
    connect(edit, &FilterEdit::delEventSig, this, &FilterKey::delKeySlot);
    connect(edit, &FilterEdit::chgEventSig, this, &FilterKey::chgKeySlot);
    // The key is set before the page switch, so both the edit page and the delete page know which
    // row they act on.
    edit->setKey(rowWidget->getKey());
    edit->setCurrentPage(1);
}
