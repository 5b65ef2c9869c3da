#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace norvelle {

class CompanyLogoNotifier;

// The company data of the settings: the name printed on invoices (a working
// value, stored by the settings' save) and the logo, which is stored the
// moment it is chosen or removed. The preview follows the logo notifier.
class CompanyCard : public QWidget {
    Q_OBJECT
public:
    explicit CompanyCard(const QString& companyName, QWidget* parent = nullptr);

    void setLogoNotifier(std::shared_ptr<CompanyLogoNotifier> logo);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* pickButton() const { return m_pick; }
    QPushButton* removeButton() const { return m_remove; }
    // Whether the preview shows a logo (else the placeholder).
    bool showsLogo() const { return m_showsLogo; }

Q_SIGNALS:
    void pickRequested();
    void removeRequested();

private:
    void showLogo();

    std::shared_ptr<CompanyLogoNotifier> m_logo;
    QLineEdit* m_name;
    QLabel* m_preview;
    QPushButton* m_pick;
    QPushButton* m_remove;
    bool m_showsLogo = false;
};

} // namespace norvelle
