#pragma once

#include "database/tables.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace norvelle {

struct AppContext;
class PageFrame;
class PageHeader;
class Panes;
class UserFormCard;
class UsersTableCard;
class VerticalScroll;

// The staff page of a user who may manage accounts: the title row, the
// account form beside the accounts table (above it on a narrow page), and
// the writes the form and the table's buttons start. The page fills the
// window and never scrolls: the table scrolls within itself and the form
// in its own area. Where the window is too short for the form whole beside
// the table, the two show one at a time, and "تعديل" on a row brings the
// form.
class UsersPanel : public QWidget {
    Q_OBJECT
public:
    UsersPanel(AppContext& context, PageFrame* frame, QWidget* parent = nullptr);

    PageHeader* header() const { return m_header; }
    UserFormCard* userForm() const { return m_form; }
    UsersTableCard* usersTable() const { return m_table; }
    Panes* panels() const { return m_panels; }
    // The area the form scrolls in.
    VerticalScroll* formArea() const { return m_formArea; }

private:
    QCoro::Task<void> saveUser();
    QCoro::Task<void> deleteUser(LocalEmployee account);

    AppContext& m_context;
    PageHeader* m_header;
    UserFormCard* m_form;
    UsersTableCard* m_table;
    Panes* m_panels;
    VerticalScroll* m_formArea = nullptr;
};

} // namespace norvelle
