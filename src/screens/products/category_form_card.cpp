/*
 * Builds the add-category card: a labelled name field and an add button on one responsive line,
 * with a Form checking the name against the catalogue service's category-name rule. The button
 * only emits addRequested; the owning page validates, reads name(), sets busy and clears the card.
 */
#include "screens/products/category_form_card.h"

#include "services/catalogue/catalogue_service.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"

#include <QLineEdit>
#include <QPushButton>

namespace norvelle {

namespace {

} // namespace

CategoryFormCard::CategoryFormCard(QWidget* parent)
    : Card(QStringLiteral("إضافة تصنيف جديد"), parent),
      m_name(new LabeledField(QStringLiteral("اسم التصنيف"))),
      m_add(new QPushButton(QStringLiteral("إضافة"))),
      m_form(new Form(this))
{
    auto* line = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    line->addWidget(m_name, 1);
    line->addWidget(m_add, 0);
    addWidget(line);
    // The rule runs only when validate() is called, and clear() also drops its message so an
    // emptied field shows no stale error.
    m_form->addRow(m_name, m_name->edit(), &CatalogueService::categoryNameError);
    connect(m_add, &QPushButton::clicked, this, &CategoryFormCard::addRequested);
}

QLineEdit* CategoryFormCard::nameEdit() const
{
    return m_name->edit();
}

bool CategoryFormCard::validate()
{
    return m_form->validate();
}

QString CategoryFormCard::name() const
{
    return m_name->edit()->text();
}

void CategoryFormCard::clear()
{
    m_name->edit()->clear();
    m_form->clearErrors();
}

void CategoryFormCard::setBusy(bool busy)
{
    m_add->setEnabled(!busy);
}

} // namespace norvelle
