/*
 * Reads a QLabel for a screen reader, with ShownWidgetAccessible's in-view state beneath it. Its
 * name is the widget's accessible name, or else the label's text with any rich-text markup turned
 * to plain text and, for a buddy's label, the "&" shortcut marks dropped; an empty result falls
 * back to the base reading. Its role follows what it shows. Its relations add the buddy as
 * labelled by it, and its image interface gives the pixmap's size and global position, with the
 * tooltip as description.
 */
#include "ui/accessibility/label_accessible.h"

#include <QLabel>
#include <QMovie>
#include <QPicture>
#include <QTextDocument>

namespace norvelle {

LabelAccessible::LabelAccessible(QLabel* label) : ShownWidgetAccessible(label, QAccessible::StaticText) {}

QString LabelAccessible::text(QAccessible::Text kind) const
{
    QString said;
    if (kind == QAccessible::Name) {
        said = widget()->accessibleName();
        if (said.isEmpty()) {
            said = label()->text();
            // AutoText counts as rich only where Qt::mightBeRichText guesses so: "<b>Total</b>" is
            // then read as "Total".
            if (label()->textFormat() == Qt::RichText
                || (label()->textFormat() == Qt::AutoText && Qt::mightBeRichText(said))) {
                QTextDocument document;
                document.setHtml(said);
                said = document.toPlainText();
            }
            // A buddy's label marks its shortcut with "&".
            if (label()->buddy())
                said = withoutMnemonics(said);
        }
    }
    // Any kind other than Name, and an empty name, gets the base reading.
    return said.isEmpty() ? ShownWidgetAccessible::text(kind) : said;
}

QAccessible::Role LabelAccessible::role() const
{
    // A pixmap or picture wins over a movie, and a label showing none of these is text.
    if (!label()->pixmap().isNull() || !label()->picture().isNull())
        return QAccessible::Graphic;
    if (label()->movie())
        return QAccessible::Animation;
    return QAccessible::StaticText;
}

QAccessible::State LabelAccessible::state() const
{
    QAccessible::State state = ShownWidgetAccessible::state();
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> LabelAccessible::relations(QAccessible::Relation match) const
{
    auto related = ShownWidgetAccessible::relations(match);
    if ((match & QAccessible::Labelled) && label()->buddy())
        if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy()))
            related.append({buddy, QAccessible::Labelled});
    return related;
}

void* LabelAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ImageInterface)
        return static_cast<QAccessibleImageInterface*>(this);
    return ShownWidgetAccessible::interface_cast(type);
}

QString LabelAccessible::imageDescription() const
{
    return widget()->toolTip();
}

QSize LabelAccessible::imageSize() const
{
    return label()->pixmap().size();
}

QPoint LabelAccessible::imagePosition() const
{
    // A null pixmap gives a null position, just as imageSize gives an empty size.
    return label()->pixmap().isNull() ? QPoint() : label()->mapToGlobal(QPoint(0, 0));
}

QLabel* LabelAccessible::label() const
{
    return static_cast<QLabel*>(widget());
}

} // namespace norvelle
