#pragma once

#include "platform/printing/printer_backend.h"
#include "providers/app_providers.h"
#include "widgets/printer_choices.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace norvelle {

// The printers part of the settings: a printer chooser per category and one
// for the customer's receipt, offering "الطابعة الافتراضية" and then the
// system's printers in their order. A chooser shows its stored printer only
// while the system lists a printer of exactly that name. Choices change the
// working values only; the settings' save stores them.
class PrinterSettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit PrinterSettingsCard(PrinterChoices choices, QWidget* parent = nullptr);

    // The system's printers have been listed; until then only a ring shows.
    void setPrinters(std::vector<SystemPrinter> printers);
    // The categories to offer a chooser for (none without a tenant).
    void setCategories(LiveList<LocalCategory> categories);

    const PrinterChoices& choices() const { return m_choices; }
    bool isLoadingPrinters() const { return m_loadingPrinters; }

    static QString defaultPrinterText();

private:
    void render();
    QComboBox* makeChooser(const QString& purpose, const std::optional<QString>& bound,
                           std::function<void(std::optional<QString>)> choose);

    PrinterChoices m_choices;
    std::vector<SystemPrinter> m_printers;
    bool m_loadingPrinters = true;
    LiveList<LocalCategory> m_categories;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};

} // namespace norvelle
