#pragma once

#include "database/tables.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace norvelle {

struct AppContext;
class PageFrame;
class PageHeader;
class ResponsiveRow;
class UserFormCard;
class UsersTableCard;

// The staff page of a user who may manage accounts: the title row, the
// account form beside the accounts table (one under the other on a narrow
// page), and the writes the form and the table's buttons start.
class UsersPanel : public QWidget {
    Q_OBJECT
public:
    UsersPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    UserFormCard* userForm() const { return m_form; }
    UsersTableCard* usersTable() const { return m_table; }
    ResponsiveRow* panels() const { return m_panels; }

private:
    QCoro::Task<void> saveUser();
    QCoro::Task<void> deleteUser(LocalEmployee account);

    AppContext& m_context;
    PageHeader* m_header;
    UserFormCard* m_form;
    UsersTableCard* m_table;
    ResponsiveRow* m_panels;
};

} // namespace norvelle
