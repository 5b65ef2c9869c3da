#pragma once

#include <QWidget>

class QPushButton;

namespace norvelle {

class BusyIndicator;

// The content of the data-management card: backup, restore and clearing of
// the tenant's data, side by side when there is room, each with a grey hint.
// While any of them runs (the application's data-operation flag) a busy ring
// stands in place of the buttons.
class DataManagementCard : public QWidget {
    Q_OBJECT
public:
    explicit DataManagementCard(QWidget* parent = nullptr);

    QPushButton* exportButton() const { return m_export; }
    QPushButton* restoreButton() const { return m_restore; }
    QPushButton* clearButton() const { return m_clear; }
    bool showsBusy() const;

Q_SIGNALS:
    void exportRequested();
    void restoreRequested();
    void clearRequested();

private:
    void showBusy(bool busy);

    QWidget* m_actions;
    BusyIndicator* m_busy;
    QPushButton* m_export;
    QPushButton* m_restore;
    QPushButton* m_clear;
};

} // namespace norvelle
