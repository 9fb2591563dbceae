#pragma once

// Walks the texts a clerk can see on a window, for the tests that switch the
// interface language: every shown text of every visible widget, one entry per
// text, named by where it sits. Header-only.

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVector>
#include <QWidget>

#include "hubinterface.h"
#include "screenshot.h"
#include "sqlite.h"

struct ShownText
{
    QString where;   // object path and what the text is ("label_title text")
    QString text;
};

inline bool operator==(const ShownText &a, const ShownText &b)
{
    return a.where == b.where && a.text == b.text;
}

namespace languagewalk {

// The path of object names from the window down to the widget.
inline QString pathOf(const QWidget *widget, const QWidget *window)
{
    QStringList names;
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget())
        names.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                : w->objectName());
    names.prepend(window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                 : window->objectName());
    return names.join(QLatin1Char('/'));
}

inline QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline void add(QVector<ShownText> &out, const QString &where, const QString &text)
{
    const QString shown = plain(text).trimmed();
    if (!shown.isEmpty())
        out.append({where, shown});
}

inline void addModel(QVector<ShownText> &out, const QString &where, const QAbstractItemModel *model)
{
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c)
        add(out, where + QStringLiteral(" header %1").arg(c), model->headerData(c, Qt::Horizontal).toString());
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            add(out, where + QStringLiteral(" cell %1,%2").arg(r).arg(c), model->index(r, c).data().toString());
}

// The part of the widget that its ancestors up to the window leave showing,
// in the widget's own coordinates: a widget that reaches past its parent's
// edge is cut there. Inside a scroll area nothing is cut in a direction the
// area scrolls, since scrolling brings the widget into view.
inline QRect shownRect(const QWidget *widget, const QWidget *window)
{
    QRect shown = widget->rect();
    bool clipAcross = true;
    bool clipDown = true;
    QPoint offset;
    for (const QWidget *w = widget; w != window && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())) {
            if (area->viewport() == parent) {
                // An area may scroll by a bar of its own or one beside it.
                if (area->verticalScrollBar()->maximum() > 0 || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                    clipDown = false;
                if (area->horizontalScrollBar()->maximum() > 0)
                    clipAcross = false;
            }
        }
        const QRect clip = parent->rect().translated(-offset);
        if (clipAcross) {
            shown.setLeft(qMax(shown.left(), clip.left()));
            shown.setRight(qMin(shown.right(), clip.right()));
        }
        if (clipDown) {
            shown.setTop(qMax(shown.top(), clip.top()));
            shown.setBottom(qMin(shown.bottom(), clip.bottom()));
        }
        if (parent->isWindow())
            break;
    }
    return shown;
}

inline int shownWidth(const QWidget *widget, const QWidget *window)
{
    return shownRect(widget, window).width();
}

}   // namespace languagewalk

// Every text shown on `window` and its visible children: window title, label
// and button texts, line-edit texts and placeholders, combo-box items, tab
// titles, group-box titles, tool tips, menu actions, and the headers and
// cells of views.
inline QVector<ShownText> shownTexts(QWidget *window)
{
    using namespace languagewalk;
    QVector<ShownText> out;
    add(out, pathOf(window, window) + QStringLiteral(" title"), window->windowTitle());
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (w != window && !w->isVisibleTo(window))
            continue;
        const QString where = pathOf(w, window);
        add(out, where + QStringLiteral(" tooltip"), w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w))
            add(out, where + QStringLiteral(" text"), label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(out, where + QStringLiteral(" text"), button->text());
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            add(out, where + QStringLiteral(" text"), edit->text());
            add(out, where + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *edit = qobject_cast<QTextEdit *>(w)) {
            add(out, where + QStringLiteral(" text"), edit->toPlainText());
            add(out, where + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *edit = qobject_cast<QPlainTextEdit *>(w)) {
            add(out, where + QStringLiteral(" text"), edit->toPlainText());
            add(out, where + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                add(out, where + QStringLiteral(" item %1").arg(i), combo->itemText(i));
        if (auto *group = qobject_cast<QGroupBox *>(w))
            add(out, where + QStringLiteral(" title"), group->title());
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(out, where + QStringLiteral(" tab %1").arg(i), tabs->tabText(i));
        if (auto *menu = qobject_cast<QMenu *>(w))
            for (const QAction *action : menu->actions())
                add(out, where + QStringLiteral(" action ") + action->objectName(), action->text());
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            if (!qobject_cast<QComboBox *>(w->parentWidget()))
                addModel(out, where, view->model());
    }
    return out;
}

inline bool hasCjk(const QString &text)
{
    static const QRegularExpression cjk(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return cjk.match(text).hasMatch();
}

// The texts that still hold a CJK character, less those that are data: a
// text equal to, or containing, one of `data` (product names, store names)
// or a language's own name. Blanks and line breaks do not count in the
// match.
inline QVector<ShownText> cjkLeftovers(const QVector<ShownText> &texts, const QStringList &data = {})
{
    static const QStringList languageNames{QStringLiteral("中文"), QStringLiteral("中文（简体）")};
    QVector<ShownText> left;
    // A name may be broken into lines (or spaced) to fit a tile: data is
    // matched with the blanks left out.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const ShownText &t : texts) {
        if (!hasCjk(t.text) || languageNames.contains(t.text))
            continue;
        QString rest = t.text;
        rest.remove(blanks);
        for (QString d : data)
            rest.remove(d.remove(blanks));
        if (hasCjk(rest))
            left.append(t);
    }
    return left;
}

inline QString describe(const QVector<ShownText> &texts)
{
    QStringList lines;
    for (const ShownText &t : texts)
        lines << t.where + QStringLiteral(": ") + t.text;
    return lines.join(QLatin1Char('\n'));
}

// Object names of the widgets that cut their text on purpose, each with
// why. None does today: a long product name is broken into lines and elided
// with "…" before it is set, so it fits. Every other text must fit its widget.
inline const QStringList &deliberateElisions()
{
    static const QStringList names{};
    return names;
}

// Where a label draws its text: the contents less margin and indent, with
// the text laid out by the label's alignment (and word wrap), in the label's
// coordinates.
inline QRect labelTextRect(const QLabel *label, const QFontMetrics &metrics)
{
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    if (align & Qt::AlignLeft)
        room.setLeft(room.left() + indent);
    else if (align & Qt::AlignRight)
        room.setRight(room.right() - indent);
    if (align & Qt::AlignTop)
        room.setTop(room.top() + indent);
    else if (align & Qt::AlignBottom)
        room.setBottom(room.bottom() - indent);
    const int flags = int(align) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    QRect text = metrics.boundingRect(room, flags, label->text());
    // A single line is measured down by its ink: the line's leading and a
    // descent the glyphs do not use may fall outside the label unseen.
    if (!label->text().contains(QLatin1Char('\n')) && text.height() <= metrics.lineSpacing() + 1) {
        const QRect ink = metrics.tightBoundingRect(label->text());
        const int baseline = text.top() + metrics.ascent();
        text.setTop(baseline + ink.top());
        text.setBottom(baseline + ink.bottom());
    }
    return text;
}

// The texts that do not fit the room their widget gives them, across or
// down: plain labels (laid out by alignment and word wrap within their
// contents, margin and indent), buttons (text and icon against the button; a
// push button's inside its frame and padding) and the chosen entry of a combo
// box (against its text field). A widget that reaches past an ancestor's edge
// has only the part that shows. Rich-text labels are left out, and so are the
// deliberate elisions. Call it on a shown window: the layout passes still
// waiting run first, so a text set just before (a clock's tick) is measured
// in the room its layout gives it, as a person sees it.
inline QVector<ShownText> cutTexts(QWidget *window)
{
    using namespace languagewalk;
    settleLayouts(window);
    // A glyph's bounding box may reach a pixel past its advance or its line.
    constexpr int slack = 1;
    QVector<ShownText> cut;
    auto report = [&](QWidget *w, const QString &what, const QString &text) {
        cut.append({pathOf(w, window) + QLatin1Char(' ') + what, text});
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        // A widget scrolled wholly out of view is not cut.
        if (!w->isVisibleTo(window) || w->width() <= 0 || shownRect(w, window).isEmpty()
            || deliberateElisions().contains(w->objectName()))
            continue;
        const QFontMetrics metrics(w->font());
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().isEmpty() || Qt::mightBeRichText(label->text()))
                continue;
            const QRect text = labelTextRect(label, metrics);
            const QRect shown = shownRect(label, window).adjusted(-slack, -slack, slack, slack);
            if (!shown.contains(text))
                report(w, QStringLiteral("needs %1x%2 px at %3,%4 of %5x%6 at %7,%8")
                              .arg(text.width()).arg(text.height()).arg(text.x()).arg(text.y())
                              .arg(shown.width() - 2 * slack).arg(shown.height() - 2 * slack)
                              .arg(shown.x() + slack).arg(shown.y() + slack),
                       label->text());
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // The chosen entry against the box's text field.
            if (combo->isEditable() || combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.currentText = combo->currentText();
            const int room =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
            const int needed = metrics.horizontalAdvance(combo->currentText());
            if (needed > room + slack)
                report(w, QStringLiteral("needs %1 px of %2").arg(needed).arg(room), combo->currentText());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // A tool button shows its text beside, under or instead of the
            // icon, or not at all.
            const auto *tool = qobject_cast<QToolButton *>(w);
            const Qt::ToolButtonStyle style = tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
            if (button->text().isEmpty() || style == Qt::ToolButtonIconOnly)
                continue;
            const QStringList lines = button->text().split(QLatin1Char('\n'));
            int needed = 0;
            for (const QString &line : lines)
                needed = qMax(needed, metrics.horizontalAdvance(line));
            // One line is measured down by its ink, several by their lines.
            int neededHeight = lines.size() == 1 ? metrics.tightBoundingRect(lines.first()).height()
                                                 : lines.size() * metrics.height();
            const bool withIcon = !button->icon().isNull() && style != Qt::ToolButtonTextOnly;
            if (withIcon && style == Qt::ToolButtonTextUnderIcon) {
                needed = qMax(needed, button->iconSize().width());
                neededHeight += button->iconSize().height();
            } else if (withIcon) {
                needed += button->iconSize().width();
                neededHeight = qMax(neededHeight, button->iconSize().height());
            }
            // A push button's text has the room inside its frame, border and
            // padding (style sheets included); check boxes and radio buttons
            // give their text what the indicator leaves.
            const QRect shown = shownRect(button, window);
            QRect room = shown;
            if (auto *push = qobject_cast<QPushButton *>(w)) {
                QStyleOptionButton option;
                option.initFrom(push);
                option.text = push->text();
                option.icon = push->icon();
                option.iconSize = push->iconSize();
                if (push->isFlat())
                    option.features |= QStyleOptionButton::Flat;
                room &= push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
            } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                option.icon = button->icon();
                option.iconSize = button->iconSize();
                const QStyle::SubElement contents = qobject_cast<QCheckBox *>(w) ? QStyle::SE_CheckBoxContents
                                                                                  : QStyle::SE_RadioButtonContents;
                QRect text = button->style()->subElementRect(contents, &option, button);
                text.setRight(shown.right());
                room &= text;
            }
            // A text taller than a flat button's whole face still shows; one
            // taller than the face it has is cut at the button's edges.
            const int roomHeight = qMax(room.height(), qMin(shown.height(), button->height()));
            if (needed > room.width() || neededHeight > roomHeight + 2 * slack)
                report(w, QStringLiteral("needs %1x%2 px of %3x%4").arg(needed).arg(neededHeight)
                              .arg(room.width()).arg(roomHeight),
                       button->text());
        }
    }
    return cut;
}

// The texts cut in a shown window, one line each; empty when none is.
inline QString cutFaults(QWidget *window)
{
    const QVector<ShownText> cut = cutTexts(window);
    return cut.isEmpty() ? QString() : QStringLiteral("\ncut:\n") + describe(cut);
}

// What keeps a shown window from passing in English, one line each: texts
// still holding CJK beyond `data` (see cjkLeftovers), then cut texts (see
// cutTexts). Empty when it passes.
inline QString englishFaults(QWidget *window, const QStringList &data = {})
{
    QStringList faults;
    const QVector<ShownText> left = cjkLeftovers(shownTexts(window), data);
    if (!left.isEmpty())
        faults << QStringLiteral("not in English:") << describe(left);
    const QVector<ShownText> cut = cutTexts(window);
    if (!cut.isEmpty())
        faults << QStringLiteral("cut:") << describe(cut);
    return faults.isEmpty() ? QString() : QLatin1Char('\n') + faults.join(QLatin1Char('\n'));
}

// Switches the interface language the way a start does: the setting, then
// the hub's translator ("qt_en.qm", or "" for Chinese). The translations
// come from "translations/" beside the test program.
inline bool setInterfaceLanguage(const QString &file)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store || !store->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("language"), file))
        return false;
    hub->loadLanguage();
    return hub->isChinese() == (file != QLatin1String("qt_en.qm"));
}
