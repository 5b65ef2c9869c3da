#pragma once

#include "ui/accessibility/shown_widget_accessible.h"

#include <QAccessibleValueInterface>

class QProgressBar;

namespace norvelle {

// A progress bar as the toolkit reads it (its value, and the text it shows
// as its value), told that it shows only while it is in view: the toolkit
// says a bar scrolled out of its page shows.
class ProgressBarAccessible : public ShownWidgetAccessible, public QAccessibleValueInterface {
public:
    explicit ProgressBarAccessible(QProgressBar* bar);

    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QVariant currentValue() const override;
    // A reader does not move a bar.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 0; }

private:
    QProgressBar* bar() const;
};

} // namespace norvelle
