#include "screens/sale/sale_screen.h"

#include "models/sale_amounts.h"
#include "providers/app_providers.h"
#include "widgets/cart_announcements.h"
#include "screens/sale/filter_bar.h"
#include "screens/sale/key_burst.h"
#include "screens/sale/sale_scans.h"
#include "screens/sale/product_area.h"
#include "screens/sale/product_grid.h"
#include "screens/sale/sale_printing.h"
#include "services/pos/currency_book.h"
#include "ui/app_colors.h"
#include "ui/app_context.h"
#include "ui/app_router.h"
#include "ui/app_theme.h"
#include "ui/busy_indicator.h"
#include "ui/confirm_dialog.h"
#include "ui/escape_key.h"
#include "ui/live_announcement.h"
#include "ui/page_entry.h"
#include "ui/page_frame.h"
#include "ui/responsive.h"
#include "ui/snack_bar_host.h"
#include "ui/width_watch.h"
#include "util/bidi_text.h"
#include "util/fire_and_forget.h"
#include "widgets/bank_payment_dialog.h"
#include "widgets/cart_line.h"
#include "widgets/cart_panel.h"
#include "widgets/product_card.h"
#include "ui/painted_icon.h"
#include "widgets/status_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace norvelle {

namespace {

const QString cashPayment = QStringLiteral("cash");
const QString bankTransferPayment = QStringLiteral("bank_transfer");
const QString saleCurrencyKey = QStringLiteral("sale_currency_code");
const QString recordErrorPrefix = QStringLiteral("خطأ أثناء حفظ الفاتورة: ");
// What a reader is told of the discount, among the cart's other changes.
const QString discountSaid = QStringLiteral("discount");

enum BodyPage { LoadingPage, ErrorPage, ContentPage };

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

std::optional<QString> optionalString(const PreferencesStore& preferences, const QString& key)
{
    try {
        return preferences.getString(key);
    } catch (const PreferenceTypeError&) {
        return std::nullopt;
    }
}

} // namespace

SaleScreen::Band SaleScreen::bandFor(int width)
{
    return SplitPanes::bandFor(width);
}

SaleScreen::SaleScreen(AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    ProviderGraph& providers = context.providers;
    m_saleCurrencyCode = optionalString(*providers.platform().preferences, saleCurrencyKey).value_or(u"SDG"_qs);

    // It shows no title: its products and cart say what it is.
    setAccessibleName(QStringLiteral("شاشة البيع"));
    auto* frame = new PageFrame;
    frame->setTopBar(new StatusBar(context));
    m_body = new QStackedWidget;
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(new BusyIndicator(ThemeSize::busyRing), 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setProperty(ThemeProperty::role, ThemeRole::errorText);
    m_error->setMargin(ThemeSize::cardPadding);

    m_cartPanel = new CartPanel;
    m_area = new ProductArea;
    // The search field takes the keys first, for the barcode reader.
    setPageStart(this, m_area->searchField());
    m_split = new SplitPanes(m_cartPanel, {IconGlyph::Cart, QStringLiteral("السلة")}, m_area,
                             {IconGlyph::Grid, QStringLiteral("الأصناف")});

    m_body->insertWidget(LoadingPage, loading);
    m_body->insertWidget(ErrorPage, m_error);
    m_body->insertWidget(ContentPage, m_split);
    // The cart and the products keep margins of their own: on a small
    // screen the page margin would take from the cart the room its pay
    // area needs.
    frame->setContent(m_body, PageFrame::Scrolling::None, PageFrame::Margin::None);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);

    // What the product area asks for.
    connect(m_area, &ProductArea::backRequested, this, [this] { m_context.router.go(QStringLiteral("/home")); });
    backOnEscape(this, m_area->backButton());
    connect(m_area, &ProductArea::currencyChosen, this, &SaleScreen::selectCurrency);
    m_scans = new SaleScans(this, m_area->searchField(), m_products);
    // What a change to the cart did is heard, not shown: the cart shows it.
    m_announcement = new LiveAnnouncement(this);
    connect(m_area->searchField(), &QLineEdit::textChanged, this, &SaleScreen::onSearchChanged);
    connect(m_scans, &SaleScans::found, this, &SaleScreen::addToCart);
    connect(m_scans, &SaleScans::addedNothing, this, [this](const QString& code, size_t withTheCode, bool shown) {
        // Shown in the search field, the products say what it matched;
        // else it is named.
        m_announcement->announceAbout(QStringLiteral("scan:") + code,
                                      shown ? CartAnnouncements::scanAddedNothing(m_area->emptyText(), withTheCode)
                                            : CartAnnouncements::codeAddedNothing(code, withTheCode));
    });
    connect(m_scans, &SaleScans::dropped, this, [this](const QStringList& codes) {
        m_context.snackBar.showMessage(CartAnnouncements::scansDropped(codes), SnackBarHost::Kind::Error);
    });
    connect(m_scans, &SaleScans::strayed, this, &SaleScreen::focusSearch);
    connect(m_scans->keys(), &KeyBurst::settled, this, [this] {
        if (m_discount == m_discountSaid)
            return;
        // A scan whose first key went to the discount field, put back: what
        // waits to be said of that key is not said at all.
        if (m_discount == m_discountSaidBefore && m_announcement->withdraw(discountSaid)) {
            m_discountSaid = m_discount;
            return;
        }
        sayDiscount();
    });
    FilterBar* filters = m_area->filterBar();
    connect(filters, &FilterBar::favoritesTapped, this, [this](bool selected) {
        m_filter.favoritesOnly = selected;
        if (selected)
            m_filter.categoryId.reset();
        refilter();
    });
    connect(filters, &FilterBar::allTapped, this, [this] {
        m_filter.categoryId.reset();
        m_filter.favoritesOnly = false;
        refilter();
    });
    connect(filters, &FilterBar::categoryTapped, this, [this](const QString& id, bool selected) {
        m_filter.favoritesOnly = false;
        m_filter.categoryId = selected ? std::optional<QString>(id) : std::nullopt;
        refilter();
    });
    ProductCard* card = m_area->grid()->card();
    connect(card, &ProductCard::tapped, this, [this](const QString& id) {
        // A tap hands the keys back to the search field, for the next scan;
        // someone walking the cards with the keyboard stays on them.
        if (!m_area->grid()->hasFocus())
            focusSearch();
        for (const LocalProduct& product : m_products)
            if (product.id == id)
                return addToCart(product);
    });
    connect(card, &ProductCard::favoriteToggled, this, [this](const QString& id) {
        if (m_favoritesNotifier)
            m_favoritesNotifier->toggle(id);
    });

    // What the cart panel reports.
    connect(m_cartPanel, &CartPanel::quantityChanged, this, [this](const QString& id, double quantity) {
        if (refusedWhileSelling())
            return;
        m_cart.setQuantity(id, quantity);
        refreshCart();
        announceLine(id);
    });
    connect(m_cartPanel, &CartPanel::removeItem, this, [this](const QString& id) {
        if (refusedWhileSelling())
            return;
        const auto line = std::find_if(cart().begin(), cart().end(),
                                       [&](const CartItem& item) { return item.productId == id; });
        const QString name = line != cart().end() ? line->name : QString();
        m_cart.remove(id);
        refreshCart();
        m_announcement->announceAbout(id, CartAnnouncements::removed(name, m_cartPanel->netText()));
    });
    connect(m_cartPanel, &CartPanel::clearCart, this, [this] {
        if (refusedWhileSelling())
            return;
        clearCart();
        m_announcement->announce(CartAnnouncements::cleared(m_cartPanel->netText()));
    });
    connect(m_cartPanel, &CartPanel::discountChanged, this, [this](double value) {
        m_discount = value;
        refreshCart();
        // Keys at a scanner's pace change it key by key (and a scan that
        // strayed there puts it back): it is said once they have settled.
        if (!m_scans->keys()->isRunningAnywhere())
            sayDiscount();
    });
    connect(m_cartPanel, &CartPanel::paymentMethodChanged, this, [this](const QString& method) {
        m_paymentMethod = method;
        refreshCart();
    });
    connect(m_cartPanel, &CartPanel::printCustomerReceiptChanged, this, [this](bool value) {
        m_printCustomerReceipt = value;
        refreshCart();
    });
    connect(m_cartPanel, &CartPanel::submit, this, &SaleScreen::submit);

    // The lists, the favourites and the currency book are followed.
    connect(&providers.scope, &ProviderScope::cellChanged, this, [this](const CellBase* cell) {
        ProviderGraph& p = m_context.providers;
        if (cell == &p.products || cell == &p.categories || cell == &p.favorites)
            scheduleFollow();
    });
    connect(providers.platform().preferences.get(), &PreferencesStore::changed, this, [this](const QString& key) {
        if (key == u"base_currency" || key == u"currencies_json")
            refreshCurrencies();
    });
    watchWidth(m_body, this, [this](int width) { arrange(width); });

    followLists();
    refreshCurrencies();
}

SaleScreen::~SaleScreen() = default;

void SaleScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    // Once laid out, the search field takes the keys, so a barcode reader
    // needs no click first.
    QTimer::singleShot(0, this, &SaleScreen::focusSearch);
}

void SaleScreen::focusSearch()
{
    m_area->searchField()->setFocus(Qt::OtherFocusReason);
}

// --- Lists -----------------------------------------------------------------

void SaleScreen::scheduleFollow()
{
    // The change arrives while the provider graph is still settling: read after.
    m_follow.schedule();
}

void SaleScreen::followLists()
{
    ProviderGraph& providers = m_context.providers;
    if (m_productList)
        disconnect(m_productList.get(), nullptr, this, nullptr);
    if (m_categoryList)
        disconnect(m_categoryList.get(), nullptr, this, nullptr);
    if (m_favoritesNotifier)
        disconnect(m_favoritesNotifier.get(), nullptr, this, nullptr);

    const LiveList<LocalProduct> products = providers.products.read();
    m_productList = products;
    if (products) {
        connect(products.get(), &db::LiveQueryBase::updated, this, &SaleScreen::onProducts);
        connect(products.get(), &db::LiveQueryBase::failed, this, &SaleScreen::onProducts);
    }
    const LiveList<LocalCategory> categories = providers.categories.read();
    m_categoryList = categories;
    if (categories) {
        connect(categories.get(), &db::LiveQueryBase::updated, this, &SaleScreen::onCategories);
        connect(categories.get(), &db::LiveQueryBase::failed, this, &SaleScreen::onCategories);
    }
    m_favoritesNotifier = providers.favorites.read();
    connect(m_favoritesNotifier.get(), &FavoritesNotifier::changed, this, &SaleScreen::readFavorites);

    m_favorites = QSet<QString>(m_favoritesNotifier->state().cbegin(), m_favoritesNotifier->state().cend());
    onProducts();
    onCategories();
}

void SaleScreen::onProducts()
{
    const auto* list = static_cast<db::LiveQuery<std::vector<LocalProduct>>*>(m_productList.get());
    if (list && !list->hasValue()) {
        // Not loaded yet, or failed before its first result.
        m_products.clear();
        if (list->lastError().isEmpty()) {
            m_body->setCurrentIndex(LoadingPage);
            m_scans->productsReading();
        } else {
            m_error->setText(QStringLiteral("خطأ في تحميل البيانات: ") + list->lastError());
            m_body->setCurrentIndex(ErrorPage);
            m_scans->productsFailed();
        }
        refilter();
        return;
    }
    if (list && !list->lastError().isEmpty()) {
        m_error->setText(QStringLiteral("خطأ في تحميل البيانات: ") + list->lastError());
        m_body->setCurrentIndex(ErrorPage);
        m_scans->productsFailed();
        return;
    }
    // The cart keeps its lines as they were added.
    m_products = list ? *list->value() : std::vector<LocalProduct>{};
    m_body->setCurrentIndex(ContentPage);
    refilter();
    m_scans->productsRead();
}

void SaleScreen::onCategories()
{
    const auto* list = static_cast<db::LiveQuery<std::vector<LocalCategory>>*>(m_categoryList.get());
    // While loading or after a failure, no category chips stand there.
    const bool usable = list && list->hasValue() && list->lastError().isEmpty();
    m_area->filterBar()->setCategories(usable ? *list->value() : std::vector<LocalCategory>{});
}

void SaleScreen::readFavorites()
{
    m_favorites = QSet<QString>(m_favoritesNotifier->state().cbegin(), m_favoritesNotifier->state().cend());
    if (m_filter.favoritesOnly)
        refilter();
    else
        m_area->grid()->gridModel()->favoritesChanged();
}

void SaleScreen::refilter()
{
    m_area->filterBar()->setSelection(m_filter.favoritesOnly, m_filter.categoryId);
    std::vector<int> shown = shownProducts(m_products, m_filter, m_favorites);
    const bool empty = shown.empty();
    m_area->grid()->gridModel()->setShown(&m_products, std::move(shown), &m_favorites);
    if (empty)
        m_area->showEmpty(m_filter.favoritesOnly);
    else
        m_area->showGrid();
}

// --- Layout ----------------------------------------------------------------

void SaleScreen::arrange(int width)
{
    m_split->arrange(width);
    m_fontScale = Responsive::fontScale(width);
    m_area->filterBar()->setNarrow(band() == Band::Narrow);
    m_area->setFontScale(m_fontScale);
    refreshCart();
}

bool SaleScreen::isCartShown() const
{
    return m_cartPanel->isVisibleTo(this);
}

bool SaleScreen::isProductAreaShown() const
{
    return m_area->isVisibleTo(this);
}

QString SaleScreen::bodyMessage() const
{
    return m_body->currentIndex() == ErrorPage ? m_error->text() : QString();
}

bool SaleScreen::isLoading() const
{
    return m_body->currentIndex() == LoadingPage;
}

// --- Cart ------------------------------------------------------------------

AppCurrency SaleScreen::activeCurrency(const CurrencyBook& book) const
{
    return book.byCode(m_saleCurrencyCode).value_or(book.base());
}

void SaleScreen::refreshCurrencies()
{
    const CurrencyBook book = CurrencyBook::fromPrefs(*m_context.providers.platform().preferences);
    m_area->setCurrencies(book.all(), activeCurrency(book).code);
    refreshCart();
}

void SaleScreen::refreshCart()
{
    const CurrencyBook book = CurrencyBook::fromPrefs(*m_context.providers.platform().preferences);
    const AppCurrency currency = activeCurrency(book);
    m_cartPanel->setView(CartPanelView{.items = m_cart.itemsIn(currency.rate),
                                       .discount = m_discount,
                                       .paymentMethod = m_paymentMethod,
                                       .saleCurrencySymbol = currency.symbol,
                                       .printCustomerReceipt = m_printCustomerReceipt,
                                       .isSubmitting = m_isSubmitting,
                                       .fontScale = m_fontScale});
    const int lines = int(m_cart.items().size());
    cartToggle()->setText(lines > 0 ? QStringLiteral("السلة (%1)").arg(lines) : QStringLiteral("السلة"));
}

void SaleScreen::addToCart(const LocalProduct& product)
{
    if (m_isSubmitting) {
        // Pressed or scanned while the cart is rung up: the cart's lines are
        // the sale's, and the product goes into the cart once the sale has
        // ended (a fresh cart, or the same one when it was not recorded),
        // as the cashier is told now and sees then.
        m_keptForAfterSale.push_back(product);
        m_context.snackBar.showMessage(QStringLiteral("جارٍ إتمام البيع: يُضاف «") + product.name
                                           + QStringLiteral("» إلى السلة بعد انتهائه"),
                                       SnackBarHost::Kind::Warning);
        return;
    }
    m_cart.add(product);
    refreshCart();
    announceLine(product.id);
}

void SaleScreen::takeProductsKeptDuringTheSale()
{
    const std::vector<LocalProduct> kept = std::exchange(m_keptForAfterSale, {});
    for (const LocalProduct& product : kept)
        addToCart(product);
}

bool SaleScreen::refusedWhileSelling()
{
    // From the press on pay, the cart's lines are the sale's: it records the
    // lines it had then and clears the cart once recorded, so a line added or
    // changed meanwhile would be heard and then lost, or left out of a sale
    // that seemed to hold it. The cart stays as it is, and a reader hears why.
    if (!m_isSubmitting)
        return false;
    refreshCart(); // the panel shows the lines as they stay
    m_announcement->announce(CartAnnouncements::heldBySale());
    return true;
}

QString SaleScreen::lineSaid(const QString& productId) const
{
    // The line as the cart shows it, in the sale currency.
    for (const CartItem& item : m_cartPanel->view().items)
        if (item.productId == productId)
            return CartAnnouncements::line(item, m_cartPanel->netText());
    return {};
}

void SaleScreen::announceLine(const QString& productId)
{
    // Said after what waits to be said of other lines: each scan of a
    // burst is heard.
    if (const QString said = lineSaid(productId); !said.isEmpty())
        m_announcement->announceAbout(productId, said);
}

void SaleScreen::sayDiscount()
{
    m_discountSaidBefore = std::exchange(m_discountSaid, m_discount);
    m_announcement->announceAbout(discountSaid, CartAnnouncements::discount(
        cartMoney(m_discount, m_cartPanel->view().saleCurrencySymbol), m_cartPanel->netText()));
}

void SaleScreen::onSearchChanged(const QString& text)
{
    m_filter.search = text.trimmed();
    refilter();
    // A reader's burst is looked up once it has typed the whole code: a code
    // that starts a longer one must not be taken halfway through.
    if (!m_scans->keys()->isRunning())
        addByBarcode();
}

void SaleScreen::addByBarcode()
{
    if (m_filter.search.isEmpty())
        return;
    // A barcode typed or scanned whole adds its product at once: the whole
    // list counts, not only what the filters show.
    const std::vector<const LocalProduct*> matches = barcodeMatches(m_products, m_filter.search);
    if (matches.size() != 1)
        return;
    addToCart(*matches.front());
    m_area->searchField()->clear(); // comes back here with "", which refilters
}

void SaleScreen::selectCurrency(const QString& code)
{
    if (code.isEmpty() || code == m_saleCurrencyCode)
        return;
    m_saleCurrencyCode = code;
    m_discount = 0.0;
    m_discountSaid = 0.0;
    m_discountSaidBefore = 0.0;
    try {
        m_context.providers.platform().preferences->setString(saleCurrencyKey, code);
    } catch (const PreferencesError& e) {
        // The choice holds for this screen; only its memory for the next opening is lost.
        m_context.snackBar.showMessage(QStringLiteral("تعذّر حفظ عملة البيع: ") + describe(e), SnackBarHost::Kind::Error);
    }
    refreshCart();
}

void SaleScreen::clearCart()
{
    m_cart.clear();
    m_discount = 0.0;
    m_discountSaid = 0.0;
    m_discountSaidBefore = 0.0;
    m_paymentMethod = cashPayment;
    refreshCart();
}

// --- Ringing up ------------------------------------------------------------

void SaleScreen::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    refreshCart();
    if (!submitting)
        takeProductsKeptDuringTheSale();
}

void SaleScreen::submit()
{
    // The pay button is disabled while a sale runs; this also stops a second
    // press that arrives before the button knows.
    if (m_isSubmitting || m_cart.isEmpty())
        return;
    fireAndForget(submitSale(), QStringLiteral("Sale error"));
}

QCoro::Task<void> SaleScreen::submitSale()
{
    QPointer<SaleScreen> self(this);
    AppContext& context = m_context;
    ProviderGraph& providers = context.providers;
    const std::optional<LocalEmployee> user = providers.currentUser.read();
    if (!user)
        co_return;
    const std::shared_ptr<PreferencesStore> preferences = providers.platform().preferences;
    const CurrencyBook book = CurrencyBook::fromPrefs(*preferences);
    const AppCurrency currency = activeCurrency(book);
    const std::vector<CartItem> lines = m_cart.itemsIn(currency.rate);
    const QString companyName = providers.companyName.read();
    const std::optional<QByteArray> logo = providers.companyLogo.read()->state();
    const bool client = providers.isClientDevice.read();
    const std::shared_ptr<RestaurantService> restaurant = client ? nullptr : providers.restaurantService.read();
    const std::shared_ptr<SaleService> sales = providers.saleService.read();
    const std::shared_ptr<PrinterService> printer = providers.printerService.read();
    std::vector<LocalProduct> products = m_products;
    bool customerCopy = m_printCustomerReceipt;

    setSubmitting(true);
    // Every way out turns the pay button back on, errors included.
    struct Release {
        QPointer<SaleScreen> screen;
        ~Release()
        {
            if (screen)
                screen->setSubmitting(false);
        }
    } release{self};

    // The screen, or the signed-in user, may be gone after any wait; then
    // nothing more is asked and nothing is recorded.
    const auto stillHere = [&] {
        const std::optional<LocalEmployee> now = self ? providers.currentUser.read() : std::nullopt;
        return self && now && now->id == user->id;
    };

    if (restaurant) {
        const QString policy = restaurant->stockPolicy();
        if (policy != RestaurantService::policyAllow) {
            std::vector<CartStockLine> needed;
            for (const CartItem& line : lines)
                needed.push_back({line.productId, line.quantity});
            QStringList shortages;
            try {
                shortages = co_await restaurant->shortagesForCart(std::move(needed));
            } catch (const std::exception& e) {
                if (self)
                    context.snackBar.showMessage(QStringLiteral("تعذّر التحقق من المخزون: ") + describe(e),
                                                 SnackBarHost::Kind::Error);
                co_return;
            }
            if (!stillHere())
                co_return;
            if (!shortages.isEmpty()) {
                if (policy == RestaurantService::policyBlock) {
                    context.snackBar.showMessage(QStringLiteral("لا يمكن إتمام البيع - مخزون غير كافٍ:\n")
                                                     + shortages.join(u'\n'),
                                                 SnackBarHost::Kind::Error);
                    co_return;
                }
                ConfirmOptions warning;
                warning.title = QStringLiteral("تحذير: مخزون غير كافٍ");
                warning.text = shortages.join(u'\n');
                warning.confirmText = QStringLiteral("متابعة");
                warning.cancelText = QStringLiteral("إلغاء البيع");
                warning.dismissal = AppDialog::Dismissal::OutsideTapOrEsc;
                const bool goOn = co_await ConfirmDialog::ask(this, warning);
                if (!goOn || !stillHere())
                    co_return;
            }
        }
    }

    SaleRequest request{.items = lines,
                        .employeeId = user->id,
                        .paymentMethod = m_paymentMethod,
                        .discountAmount = m_discount,
                        .currencyCode = currency.code,
                        .currencyName = currency.name,
                        .exchangeRate = currency.rate};
    if (request.paymentMethod == bankTransferPayment) {
        const std::optional<BankPayment> payment = co_await BankPaymentDialog::ask(this, saleAmountsOf(lines, m_discount).total);
        if (!payment || !stillHere())
            co_return;
        request.bankAccount = payment->bankAccount;
        request.transactionRef = payment->transactionRef;
        request.discountAmount = m_discount; // as it stands now
    }

    SaleResult result;
    try {
        result = co_await sales->createSale(std::move(request));
    } catch (const std::exception& e) {
        result = SaleResult::failed(describe(e));
    }
    if (!result.success) {
        if (self)
            context.snackBar.showMessage(recordErrorPrefix + result.message.value_or(QString()),
                                         SnackBarHost::Kind::Error);
        co_return;
    }

    // Recorded: from here on the sale stands, whatever happens to the screen,
    // and its prints go out.
    // Read inside the Arabic message as one left-to-right number.
    const QString invoice = isolateLeftToRight(result.invoiceNumber.value_or(QString()));
    std::optional<QString> printError;
    if (sales->lastEvent() && sales->lastItems()) {
        if (self) {
            products = m_products;
            customerCopy = m_printCustomerReceipt;
        }
        SalePrintout printout{.event = *sales->lastEvent(),
                              .items = *sales->lastItems(),
                              .companyName = companyName,
                              .logo = logo,
                              .categoryPrinters = readCategoryPrinters(*preferences),
                              .customerPrinter = optionalString(*preferences, QStringLiteral("customer_receipt_printer")),
                              .customerCopy = customerCopy};
        for (const LocalProduct& product : products)
            printout.products.insert(product.id, product);
        printError = co_await printSale(printer, std::move(printout));
    }
    if (!self)
        co_return;
    // The cart is sold: what waits to be said of it would follow the sale's outcome.
    m_announcement->cancel();
    if (printError)
        context.snackBar.showMessage(QStringLiteral("تم حفظ البيع، الفاتورة #: ") + invoice
                                         + QStringLiteral("، لكن تعذّرت الطباعة: ") + *printError,
                                     SnackBarHost::Kind::Warning);
    else
        context.snackBar.showMessage(QStringLiteral("تم إتمام البيع بنجاح. الفاتورة #: ") + invoice,
                                     SnackBarHost::Kind::Success);
    clearCart();
    focusSearch();
}

} // namespace norvelle
