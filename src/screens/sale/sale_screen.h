#pragma once

#include "ui/next_turn_call.h"

#include "database/tables.h"
#include "models/app_currency.h"
#include "screens/sale/product_filter.h"
#include "screens/sale/sale_cart.h"
#include "widgets/split_panes.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace norvelle {

struct AppContext;
class CartPanel;
class CurrencyBook;
class FavoritesNotifier;
class LiveAnnouncement;
class ProductArea;
class SaleScans;

// The cashier's counter: the products to pick from and the cart, side by side
// from 600 pixels wide (one at a time below that), and the ringing up of the
// cart as a sale: stock check, bank details for a transfer, recording,
// printing, a fresh cart. The cart lives only as long as the screen.
class SaleScreen : public QWidget {
    Q_OBJECT
public:
    // How the two panes share the body's width.
    using Band = SplitPanes::Band;
    static Band bandFor(int width);

    explicit SaleScreen(AppContext& context, QWidget* parent = nullptr);
    ~SaleScreen() override;

    // For tests and people: what the screen holds and shows.
    const std::vector<CartItem>& cart() const { return m_cart.items(); }
    double discount() const { return m_discount; }
    const QString& paymentMethod() const { return m_paymentMethod; }
    const QString& saleCurrencyCode() const { return m_saleCurrencyCode; }
    bool isSubmitting() const { return m_isSubmitting; }
    Band band() const { return m_split->band(); }
    bool isCartShown() const;
    bool isProductAreaShown() const;
    CartPanel* cartPanel() const { return m_cartPanel; }
    // What a reader heard last of a change to the cart.
    LiveAnnouncement* announcement() const { return m_announcement; }
    ProductArea* productArea() const { return m_area; }
    QPushButton* productsToggle() const { return m_split->secondToggle(); }
    QPushButton* cartToggle() const { return m_split->firstToggle(); }
    // The body's message while the products load or failed, else empty.
    QString bodyMessage() const;
    bool isLoading() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void followLists();
    void scheduleFollow();
    void onProducts();
    void onCategories();
    void readFavorites();
    void refilter();
    void refreshCart();
    void refreshCurrencies();
    void arrange(int width);

    // A product pressed or scanned while a sale is rung up is kept, and
    // goes into the cart once that sale has ended.
    void addToCart(const LocalProduct& product);
    void takeProductsKeptDuringTheSale();
    // A change to the cart's lines while a sale is rung up: refused, and said.
    bool refusedWhileSelling();
    void onSearchChanged(const QString& text);
    // A barcode typed whole by a person adds its product at once.
    void addByBarcode();
    QString lineSaid(const QString& productId) const;
    void announceLine(const QString& productId);
    void sayDiscount();
    void selectCurrency(const QString& code);
    void clearCart();
    AppCurrency activeCurrency(const CurrencyBook& book) const;
    void setSubmitting(bool submitting);
    void submit();
    QCoro::Task<void> submitSale();
    void focusSearch();

    AppContext& m_context;

    SaleCart m_cart;
    double m_discount = 0.0;
    double m_discountSaid = 0.0;       // the discount a reader heard of last
    double m_discountSaidBefore = 0.0; // and the one before it
    QString m_paymentMethod = QStringLiteral("cash");
    QString m_saleCurrencyCode;
    bool m_printCustomerReceipt = true;
    ProductFilter m_filter;
    bool m_isSubmitting = false;
    std::vector<LocalProduct> m_keptForAfterSale; // pressed or scanned while a sale was rung up
    double m_fontScale = 1.0;

    std::vector<LocalProduct> m_products;
    QSet<QString> m_favorites;
    std::shared_ptr<QObject> m_productList;
    std::shared_ptr<QObject> m_categoryList;
    std::shared_ptr<FavoritesNotifier> m_favoritesNotifier;
    NextTurnCall m_follow{this, [this] { followLists(); }};
    bool m_focusedOnce = false;

    QStackedWidget* m_body;
    QLabel* m_error;
    SplitPanes* m_split;
    CartPanel* m_cartPanel;
    ProductArea* m_area;
    SaleScans* m_scans;
    LiveAnnouncement* m_announcement;
};

} // namespace norvelle
