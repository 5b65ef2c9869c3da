#pragma once

#include "ui/accessibility/shown_widget_accessible.h"

class QLabel;

namespace norvelle {

// A label as the toolkit reads it (a text, or a picture, named by its text
// and labelling its buddy), told that it shows only while it is in view.
class LabelAccessible : public ShownWidgetAccessible, public QAccessibleImageInterface {
public:
    explicit LabelAccessible(QLabel* label);

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match = QAccessible::AllRelations) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QString imageDescription() const override;
    QSize imageSize() const override;
    QPoint imagePosition() const override;

private:
    QLabel* label() const;
};

} // namespace norvelle
