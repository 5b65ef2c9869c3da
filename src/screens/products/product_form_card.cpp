#include "screens/products/product_form_card.h"

#include "ui/choice_box.h"
#include "ui/form.h"
#include "ui/labeled_field.h"
#include "ui/number_field.h"
#include "ui/responsive.h"
#include "ui/responsive_row.h"
#include "util/real_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace norvelle {

namespace {

constexpr int kCategoryGapHeight = 50;

} // namespace

ProductFormCard::ProductFormCard(LiveTableModel<LocalCategory>* categories, PageFrame* frame, QWidget* parent)
    : Card({}, parent),
      m_categories(categories),
      m_name(new LabeledField(QStringLiteral("اسم المنتج *"))),
      m_price(new LabeledField(QStringLiteral("السعر المستهدف *"), new NumberField)),
      m_barcode(new LabeledField(QStringLiteral("الباركود (اختياري)"))),
      m_categoryBox(new ChoiceBox),
      m_categoryRow(new FormRow(QStringLiteral("التصنيف الملحق"), m_categoryBox)),
      m_categoryGap(new QWidget),
      m_save(new QPushButton),
      m_cancel(new QPushButton(QStringLiteral("إلغاء التعديل"))),
      m_form(new Form(this))
{
    // Long names are cut rather than widening the page; no empty entry is offered.
    m_categoryBox->setModel(categories);
    m_categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryBox->setMinimumContentsLength(8);
    m_categoryGap->setFixedHeight(kCategoryGapHeight);
    m_cancel->setFlat(true);
    // Its title says whether it adds or edits: a reader hears it as the keys come in.
    readAsForm();

    auto* numbers = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    numbers->addWidget(m_price, 1);
    numbers->addWidget(m_barcode, 1);
    // Two fields a line from a page of 420 on, however narrow the column
    // beside the table: the form stays short enough to show whole there.
    numbers->measureContent(frame);
    auto* buttons = new ResponsiveRow(Responsive::formFieldsOneLineFrom);
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_cancel, 1);
    addWidget(m_name);
    addWidget(numbers);
    addWidget(m_categoryRow);
    addWidget(m_categoryGap);
    addWidget(buttons);

    m_form->addRow(m_name, m_name->edit(), &CatalogueService::productNameError);
    m_form->addRow(m_price, m_price->edit(), &CatalogueService::priceError);

    connect(m_save, &QPushButton::clicked, this, &ProductFormCard::saveRequested);
    connect(m_cancel, &QPushButton::clicked, this, &ProductFormCard::reset);
    // Only a person's choice changes the category; a new list keeps it.
    connect(m_categoryBox, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < m_categories->rowCount())
            m_selectedCategoryId = m_categories->rowAt(row).id;
    });
    // A list shown afresh, or rows that came or went, may have moved it.
    connect(m_categories, &QAbstractItemModel::modelReset, this, &ProductFormCard::selectCategory);
    connect(m_categories, &QAbstractItemModel::rowsInserted, this, &ProductFormCard::selectCategory);
    connect(m_categories, &QAbstractItemModel::rowsRemoved, this, &ProductFormCard::selectCategory);
    connect(m_categories, &LiveTableModelBase::stateChanged, this, &ProductFormCard::showCategories);
    showCategories();
    selectCategory(); // the drop-down picks the first entry by itself
    showMode();
}

QLineEdit* ProductFormCard::nameEdit() const
{
    return m_name->edit();
}

NumberField* ProductFormCard::priceEdit() const
{
    return static_cast<NumberField*>(m_price->edit());
}

QLineEdit* ProductFormCard::barcodeEdit() const
{
    return m_barcode->edit();
}

bool ProductFormCard::validate()
{
    return m_form->validate();
}

ProductForm ProductFormCard::values() const
{
    return ProductForm{
        .editingId = m_editing ? std::optional(m_editing->id) : std::nullopt,
        .name = m_name->edit()->text(),
        .price = priceEdit()->value().value_or(0.0),
        .barcode = m_barcode->edit()->text(),
        .categoryId = m_selectedCategoryId,
    };
}

void ProductFormCard::startEditing(const LocalProduct& product)
{
    m_editing = product;
    m_name->edit()->setText(product.name);
    // The shortest text that reads back as the stored price: 12 shows as 12.0.
    m_price->edit()->setText(formatReal(product.price));
    m_barcode->edit()->setText(product.barcode.value_or(QString()));
    m_selectedCategoryId = product.categoryId;
    m_form->clearErrors();
    selectCategory();
    showMode();
}

void ProductFormCard::reset()
{
    m_editing.reset();
    m_selectedCategoryId.reset();
    m_name->edit()->clear();
    m_price->edit()->clear();
    m_barcode->edit()->clear();
    m_form->clearErrors();
    selectCategory();
    showMode();
}

void ProductFormCard::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

void ProductFormCard::showMode()
{
    setTitle(m_editing ? QStringLiteral("تعديل بيانات المنتج") : QStringLiteral("إضافة منتج جديد"));
    m_save->setText(m_editing ? QStringLiteral("تحديث البيانات") : QStringLiteral("حفظ المنتج"));
    m_cancel->setVisible(m_editing.has_value());
}

void ProductFormCard::showCategories()
{
    const bool listed = m_categories->state() == LiveTableModelBase::State::Ready;
    m_categoryRow->setVisible(listed);
    m_categoryGap->setVisible(!listed);
}

void ProductFormCard::selectCategory()
{
    int shown = -1;
    if (m_selectedCategoryId) {
        const auto& rows = m_categories->rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == *m_selectedCategoryId) {
                shown = int(i);
                break;
            }
        }
    }
    m_categoryBox->setCurrentIndex(shown);
}

} // namespace norvelle
