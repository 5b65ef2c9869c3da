#pragma once

#include "ui/next_turn_call.h"

#include "platform/printing/printer_backend.h"
#include "services/pos/currency_book.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QVBoxLayout;

namespace norvelle {

struct AppContext;
class CompanyCard;
class CurrencyEditor;
class DataManagementCard;
class FileDialogs;
class LanLinkCard;
class LinkClientSection;
class PageFrame;
class PrinterSettingsCard;
class ProgressButton;

// The settings ("/settings"). On a main cashier: the company data, the
// currencies, the printers, the LAN link of waiter devices and, for an
// administrator of a tenant, data management, with one button that saves the
// working values together and closes. On a client device: only the link of
// this device to its main cashier. The working values are read when the body
// is built; the logo is stored at once, everything else only by the save.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    SettingsScreen(AppContext& context, std::shared_ptr<FileDialogs> fileDialogs, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // The parts a person uses; null where the body does not have them.
    CompanyCard* companyCard() const;
    CurrencyEditor* currencyEditor() const;
    PrinterSettingsCard* printerCard() const;
    LanLinkCard* lanLinkCard() const;
    LinkClientSection* clientSection() const;
    ProgressButton* saveButton() const;
    // Where data management goes; shown to an administrator of a tenant only.
    QWidget* dataManagementSlot() const;
    DataManagementCard* dataManagementCard() const;
    bool isClientBody() const { return m_clientBody; }

    // "حفظ وإغلاق".
    void save();
    QCoro::Task<void> pickLogo();
    void removeLogo();
    // Back to the home screen, dropping what was not saved.
    void closeSettings();

private:
    void buildBody();
    QWidget* buildMainBody();
    QWidget* buildClientBody();
    QWidget* headerRow(const QString& title);
    void scheduleRefresh();
    void refresh();
    QCoro::Task<void> loadPrinters();
    QCoro::Task<void> changeRole(QString targetRole);
    void showSnack(const QString& text, bool error);

    AppContext& m_context;
    std::shared_ptr<FileDialogs> m_fileDialogs;
    PageFrame* m_frame;
    bool m_clientBody = false;
    NextTurnCall m_refreshCall{this, [this] { refresh(); }};
    bool m_saving = false;
    std::optional<CurrencyBook> m_workingBook;
    std::optional<std::vector<SystemPrinter>> m_systemPrinters; // none while loading

    QPointer<CompanyCard> m_company;
    QPointer<CurrencyEditor> m_currencies;
    QPointer<PrinterSettingsCard> m_printers;
    QPointer<LanLinkCard> m_lanLink;
    QPointer<LinkClientSection> m_clientSection;
    QPointer<ProgressButton> m_save;
    QPointer<QWidget> m_dataSlot;
    QPointer<DataManagementCard> m_data;
};

} // namespace norvelle
