/*
 * Drives a running LAN host through admitted raw-socket devices and checks its answers to sign-in,
 * snapshot, table-action, close and print requests against the rows and preferences the fixture
 * shares with the host. Each test sends JSON lines, waits with next for a reply of one type, then
 * reads rows back through the fixture helpers. An awaited answer often serves as a marker that
 * earlier unanswered lines were handled, which relies on the host taking one device's lines in
 * order. Some tests stop and restart the host so that fresh preferences or a printer reach it,
 * since startHost hands them to the host only when building it.
 */
#include "services/link/host/link_host_fixture.h"
#include "printing/printing_fakes.h"
#include "services/auth/auth_service.h"
#include "services/auth/login_throttle.h"
#include "services/pos/printer_service.h"

#include <gtest/gtest.h>

namespace norvelle::testing {
namespace {

using LinkHostRequestsTest = LinkHostFixture;

// Sends only the hash of the password, made with the same passwordHash that addStaff stores, so a
// right password matches the stored row.
json login(const std::string& requestId, const std::string& phone, const QString& password)
{
    return {{"type", "login"},
            {"requestId", requestId},
            {"phone", phone},
            {"passwordHash", passwordHash(password).toStdString()}};
}

TEST_F(LinkHostRequestsTest, SignInLocksOutAfterFiveFailuresSharedWithTheMainCashier)
{
    // e1 and e2 differ only in phone and tenant, so the refusal of e2 at r1 can only come from the
    // tenant check.
    addStaff(u"e1"_qs, u"0912"_qs, u"secret"_qs, u"t1"_qs);
    addStaff(u"e2"_qs, u"0913"_qs, u"secret"_qs, u"other-tenant"_qs);
    auto device = admitted(u"a"_qs);
    // On timeout the empty object makes the value() checks below fall back to their defaults and
    // fail, instead of dereferencing a missing answer.
    const auto ask = [&](const std::string& id, const std::string& phone, const QString& password) {
        device->sendJson(login(id, phone, password));
        return device->next("login_result").value_or(json::object());
    };

    const json ok = ask("r0", "0912", u"secret"_qs);
    EXPECT_EQ(ok.value("requestId", ""), "r0");
    EXPECT_TRUE(ok.value("success", false));
    EXPECT_EQ(ok["employee"].value("id", ""), "e1");

    // Another tenant's staff member does not sign in while "t1" is signed in.
    EXPECT_FALSE(ask("r1", "0913", u"secret"_qs).value("success", true));

    // One failure on the main cashier itself counts with the device's four.
    LoginThrottle(preferences, clock).recordFailure(u"0912"_qs);
    // With the till's failure already in the shared preferences, these three wrong answers bring
    // 0912 to four failures, still below the lock, so each gets the plain wrong-credentials text.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ask("w", "0912", u"wrong"_qs).value("error", ""), kWrongCredentialsMessage.toStdString()) << i;
    // The clock never moves in this test, so the lock text names the full fifteen minutes; the
    // fifth failure, w5, is the one that sets it.
    const std::string lock = LoginThrottle::lockMessage(std::chrono::minutes(15)).toStdString();
    EXPECT_EQ(ask("w5", "0912", u"wrong"_qs).value("error", ""), lock);
    // During the lock even the right password is refused.
    const json locked = ask("r2", "0912", u"secret"_qs);
    EXPECT_FALSE(locked.value("success", true));
    EXPECT_EQ(locked.value("error", ""), lock);
}

TEST_F(LinkHostRequestsTest, SnapshotThenTheLinesOfEveryOpenSession)
{
    // A table of another tenant is never served.
    auto foreign = LocalTablesCompanion::insert(u"table-x"_qs, u"9"_qs, clock->now());
    // The tenant is set after insert so this row differs from the fixture's tables only in tenant;
    // the exact two-table list below shows it was filtered out.
    foreign.beneficiaryId = u"other-tenant"_qs;
    await(db.insert(foreign));
    // Opened through the service, not the link, so the snapshot must report state the host did not
    // write itself.
    await(tableService->openSession(u"table-1"_qs, u"w1"_qs, u"shift-1"_qs, u"s1"_qs));
    await(tableService->addOrderItem(u"s1"_qs, tea, 2, u"w1"_qs, u"l1"_qs));
    preferences->setString(u"company_name"_qs, u"مطعم النيل"_qs);

    auto device = admitted(u"a"_qs);
    device->sendJson({{"type", "snapshot_request"}, {"requestId", "snap-1"}});
    // readLine instead of next: the snapshot must be the very next line, with no push before it.
    const auto line = device->readLine();
    ASSERT_TRUE(line);
    const json snapshot = json::parse(line->toStdString());
    ASSERT_EQ(snapshot.value("type", ""), "snapshot");
    EXPECT_EQ(snapshot.value("requestId", ""), "snap-1");
    std::vector<std::string> tables;
    for (const json& t : snapshot["tables"])
        tables.push_back(t.value("id", ""));
    // Compared as a vector, so the host must list table-1 before table-2.
    EXPECT_EQ(tables, (std::vector<std::string>{"table-1", "table-2"}));
    EXPECT_EQ(snapshot["sessions"].size(), 1u);
    EXPECT_EQ(snapshot["products"].size(), 3u);
    EXPECT_EQ(snapshot["openShift"].value("id", ""), "shift-1");
    EXPECT_EQ(snapshot["hostSettings"].value("companyName", ""), "مطعم النيل");

    // Right after it, on the same connection: the open session's lines.
    const auto items = device->readLine();
    ASSERT_TRUE(items);
    const json sessionItems = json::parse(items->toStdString());
    EXPECT_EQ(sessionItems.value("type", ""), "session_items");
    EXPECT_EQ(sessionItems.value("sessionId", ""), "s1");
    ASSERT_EQ(sessionItems["items"].size(), 1u);
    EXPECT_EQ(sessionItems["items"][0].value("id", ""), "l1");
}

TEST_F(LinkHostRequestsTest, ABurstOfActionsIsReplayedInOrderIntoOneSale)
{
    auto device = admitted(u"a"_qs);
    // All in one write: each add must wait for the opening before it, and
    // the close for every add.
    QByteArray burst;
    // One serialised message per line, the framing the host splits on; all of them go out in a
    // single send so the host receives them back to back.
    const auto append = [&](const json& message) { burst += QByteArray::fromStdString(message.dump()) + '\n'; };
    append(openSession("s1", "table-1"));
    constexpr int lines = 30;
    for (int i = 0; i < lines; ++i)
        append(addItem("l" + std::to_string(i), "s1", i % 2 ? "tea" : "soup"));
    // The identical close, same requestId included, is appended twice; the second must succeed
    // with the first's invoice number instead of making another sale.
    const json close = {{"type", "close_session"},
                        {"requestId", "c1"},
                        {"payload", {{"sessionId", "s1"}, {"paymentMethod", "cash"}}}};
    append(close);
    append(close);
    device->send(burst);

    const auto first = device->next("close_session_result");
    const auto second = device->next("close_session_result");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->value("success", false)) << first->dump();
    EXPECT_TRUE(second->value("success", false)) << second->dump();
    // The second default is "x" so that two missing invoice numbers do not compare equal.
    EXPECT_EQ(first->value("invoiceNumber", ""), second->value("invoiceNumber", "x"));
    const auto sales = salesOfSession(u"s1"_qs);
    ASSERT_EQ(sales.size(), 1u);
    double quantity = 0;
    for (const LocalSaleItem& item : itemsOfSale(sales.front().eventId))
        quantity += item.quantity;
    EXPECT_EQ(quantity, lines);
    // Even i gives soup and odd i tea, so each gets 15 of the 30 lines: 15 × 5 + 15 × 8 = 195,
    // from the two prices the fixture gives these products.
    EXPECT_EQ(sales.front().totalAmount, lines / 2 * 5.0 + lines / 2 * 8.0);
}

TEST_F(LinkHostRequestsTest, AReplayedActionIsPushedToEveryAdmittedDevice)
{
    auto sender = admitted(u"a"_qs);
    auto other = admitted(u"b"_qs);
    // Connected but never sends hello, so it must receive none of the pushes.
    Device stranger(port());
    sender->sendJson(openSession("s1", "table-2"));
    sender->sendJson(addItem("l1", "s1"));
    for (Device* device : {sender.get(), other.get()}) {
        // The pushes follow each change; the last ones hold both.
        ASSERT_TRUE(waitUntil([&] {
            // next consumes lines, so each retry reads onward through the pushes; an earlier push
            // may show s1 before its item arrived.
            const auto items = device->next("session_items", 2000);
            return items && items->value("sessionId", "") == "s1" && items->at("items").size() == 1;
        }));
    }
    EXPECT_EQ(table(u"table-2"_qs).status, u"occupied"_qs);
    EXPECT_TRUE(stranger.silentFor(200));
}

TEST_F(LinkHostRequestsTest, ActionsOnAnotherTenantsRowsAreDropped)
{
    auto foreign = LocalTablesCompanion::insert(u"table-x"_qs, u"9"_qs, clock->now());
    foreign.beneficiaryId = u"other-tenant"_qs;
    await(db.insert(foreign));
    auto device = admitted(u"a"_qs);
    device->sendJson(openSession("sx", "table-x"));
    device->sendJson({{"type", "close_session"},
                      {"requestId", "c1"},
                      {"payload", {{"sessionId", "sx"}, {"paymentMethod", "cash"}}}});
    // A marker to know the two before it were handled.
    device->sendJson({{"type", "print_table_order"}, {"requestId", "p1"}, {"payload", {{"sessionId", "sx"}}}});
    // This answer comes after the open and close on table-x, so both have been handled; it fails
    // because sx was never created.
    const auto printed = device->next("print_table_order_result");
    ASSERT_TRUE(printed);
    EXPECT_FALSE(printed->value("success", true));
    EXPECT_FALSE(session(u"sx"_qs));
    EXPECT_EQ(table(u"table-x"_qs).status, u"available"_qs);
}

TEST_F(LinkHostRequestsTest, AClosingOfASessionThisTenantDoesNotHaveIsAnsweredAtOnce)
{
    auto foreign = LocalTablesCompanion::insert(u"table-x"_qs, u"9"_qs, clock->now());
    foreign.beneficiaryId = u"other-tenant"_qs;
    await(db.insert(foreign));
    // A genuinely open session of another tenant, so its refusal cannot come from its absence.
    await(db.insert(LocalTableSessionsCompanion::insert(u"sx"_qs, u"table-x"_qs, u"w1"_qs, u"shift-1"_qs, clock->now())));
    auto device = admitted(u"a"_qs);
    // Two devices opened table 1; the second one's session joined the first.
    device->sendJson(openSession("s1", "table-1"));
    device->sendJson(openSession("s2", "table-1"));

    // Three different reasons to refuse, a missing row, another tenant's row and a session folded
    // into s1, are each compared whole against one expected object, null invoiceNumber included.
    for (const std::string sessionId : {"no-such-session", "sx", "s2"}) {
        SCOPED_TRACE(sessionId);
        device->sendJson({{"type", "close_session"},
                          {"requestId", "c-" + sessionId},
                          {"payload", {{"sessionId", sessionId}, {"paymentMethod", "cash"}}}});
        const auto answer = device->next("close_session_result");
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, json({{"type", "close_session_result"},
                                 {"requestId", "c-" + sessionId},
                                 {"success", false},
                                 {"error", "الجلسة غير موجودة أو مغلقة بالفعل"},
                                 {"invoiceNumber", nullptr}}));
    }
    EXPECT_TRUE(salesOfSession(u"sx"_qs).empty());
    // sx stays open with no sale, so the refused close changed nothing.
    EXPECT_EQ(session(u"sx"_qs)->status, u"open"_qs);
}

TEST_F(LinkHostRequestsTest, WhatAPeerNamesIsCheckedBeforeAnythingIsWritten)
{
    auto device = admitted(u"a"_qs);
    device->sendJson(openSession("s1", "table-1"));
    device->sendJson(addItem("l0", "s1"));
    // The refused list mixes an over-long id, a table id with a newline, an empty id, quantity as
    // a string, a missing quantity, a null quantity and an unknown action.
    const std::string tooLong(200, 'x');
    const json refused[] = {
        openSession(tooLong, "table-2"),
        openSession("s2", "table-2\n"),
        openSession("", "table-2"),
        addItem(tooLong, "s1"),
        action("add_item", {{"id", "l1"}, {"sessionId", "s1"}, {"productId", "tea"}, {"employeeId", "w1"},
                            {"quantity", "3"}}),
        action("add_item", {{"id", "l1"}, {"sessionId", "s1"}, {"productId", "tea"}, {"employeeId", "w1"}}),
        action("update_qty", {{"id", "l0"}, {"quantity", nullptr}}),
        action("drop_everything", {{"id", "s1"}}),
    };
    for (const json& message : refused)
        device->sendJson(message);
    // Infinity has no JSON form: a peer can only send an overflowing number.
    device->send(R"({"type":"table_action","action":"update_qty","payload":{"id":"l0","quantity":1e999}})" "\n");
    // Its answer comes after every refused line above, so counting rows afterwards sees their full
    // effect.
    device->sendJson({{"type", "print_table_order"}, {"requestId", "marker"}, {"payload", {{"sessionId", "s1"}}}});
    ASSERT_TRUE(device->next("print_table_order_result"));

    // Only the session and line sent before the refused batch exist, and l0 keeps quantity 1
    // through the null and overflowing updates.
    EXPECT_EQ(count(db.localTableSessions()), 1u);
    EXPECT_EQ(count(db.localTableOrderItems()), 1u);
    EXPECT_EQ(line(u"l0"_qs).value().quantity, 1.0);
}

TEST_F(LinkHostRequestsTest, AWaiterOutsideTheStaffAndTextsBeyondTheirMeaningAreRefused)
{
    // A real staff row with a valid password but another tenant, so refusing s-foreign rests on
    // the tenant alone.
    addStaff(u"w2"_qs, u"0914"_qs, u"secret"_qs, u"other-tenant"_qs);
    auto device = admitted(u"a"_qs);
    const auto opening = [](const std::string& id, const std::string& waiter) {
        return action("open_session", {{"id", id}, {"tableId", "table-1"}, {"waiterId", waiter}, {"shiftId", "shift-1"}});
    };
    // No staff row has the id "ghost".
    device->sendJson(opening("s-ghost", "ghost"));
    device->sendJson(opening("s-foreign", "w2")); // another tenant's staff member
    device->sendJson(opening("s1", "w1"));
    device->sendJson(addItem("l1", "s1"));

    // Starts from a full bank-transfer payload and overlays the case's fields with json::update,
    // so each refused case changes exactly one field.
    const auto close = [](const std::string& requestId, json changes) {
        json payload = {{"sessionId", "s1"},       {"paymentMethod", "bank_transfer"}, {"discountAmount", 0},
                        {"currencyCode", "SDG"},   {"currencyName", "جنيه سوداني"},    {"exchangeRate", 1},
                        {"bankAccount", "بنك الخرطوم"}, {"transactionRef", "TR-88"}};
        payload.update(changes);
        return json{{"type", "close_session"}, {"requestId", requestId}, {"payload", payload}};
    };
    // Each of these long lines is expected to be answered, so they reach the close handler and are
    // refused there for their content.
    const std::string huge(300 * 1024, 'x');
    const json refused[] = {
        {{"currencyCode", huge}},
        {{"currencyCode", "SDGSDGSDGSDGSDGSD"}},
        {{"currencyName", huge}},
        {{"bankAccount", huge}},
        {{"transactionRef", huge}},
    };
    int n = 0;
    for (const json& changes : refused) {
        const std::string id = "c" + std::to_string(n++);
        device->sendJson(close(id, changes));
        const auto answer = device->next("close_session_result");
        // Each change object has one key, so begin().key() names the field under test.
        ASSERT_TRUE(answer) << changes.begin().key();
        EXPECT_EQ(answer->value("requestId", ""), id);
        EXPECT_FALSE(answer->value("success", true)) << changes.begin().key();
        EXPECT_EQ(answer->value("error", ""), "بيانات العملة أو التحويل غير صالحة");
        EXPECT_TRUE(answer->at("invoiceNumber").is_null());
    }
    EXPECT_TRUE(salesOfSession(u"s1"_qs).empty());
    EXPECT_FALSE(session(u"s-ghost"_qs));
    EXPECT_FALSE(session(u"s-foreign"_qs));
    ASSERT_TRUE(session(u"s1"_qs));

    // Texts as long as their meaning allows still close the table.
    device->sendJson(close("ok", {{"currencyCode", "USDT"}, {"transactionRef", std::string(200, '7')}}));
    // A 200-digit transaction reference and USDT both pass, and the session closes into exactly
    // one sale.
    const auto closed = device->next("close_session_result");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->value("success", false)) << closed->dump();
    EXPECT_EQ(salesOfSession(u"s1"_qs).size(), 1u);
}

// A device learns nothing about which numbers have accounts here: an
// unknown number is answered and locked exactly as a staff member's.
TEST_F(LinkHostRequestsTest, UnknownAndKnownNumbersGetTheSameAnswersAndTheSameLock)
{
    addStaff(u"e1"_qs, u"0912"_qs, u"secret"_qs, u"t1"_qs);
    auto device = admitted(u"a"_qs);
    const std::string wrong = kWrongCredentialsMessage.toStdString();
    const std::string lock = LoginThrottle::lockMessage(std::chrono::minutes(15)).toStdString();
    // Four wrong answers, then the lock on the fifth and sixth attempts, expected alike for the
    // staff number and for a number with no account.
    const std::vector<std::string> expected = {wrong, wrong, wrong, wrong, lock, lock};
    // Both numbers use the same device; the second starts again from wrong answers, so each number
    // keeps its own count.
    for (const std::string phone : {"0912", "0999100000"}) {
        std::vector<std::string> answers;
        for (size_t i = 0; i < expected.size(); ++i) {
            device->sendJson(login(phone + "-" + std::to_string(i), phone, u"guess"_qs));
            const auto answer = device->next("login_result");
            ASSERT_TRUE(answer) << phone;
            answers.push_back(answer->value("error", ""));
        }
        EXPECT_EQ(answers, expected) << phone;
    }
}

// Failures on a thousand other numbers, half on the main cashier's own
// sign-in and half through the host, free no record: a lock lasts its whole
// time and a count keeps its failures, on both ways in, and the records keep
// to their bound.
TEST_F(LinkHostRequestsTest, OtherNumbersFailingNeverFreeALockOrACount)
{
    using namespace std::chrono_literals;
    addStaff(u"e1"_qs, u"0912"_qs, u"secret"_qs, u"t1"_qs);
    addStaff(u"e3"_qs, u"0915"_qs, u"secret"_qs, u"t1"_qs); // fails nowhere
    enum class Way { till, host };
    const struct {
        const char* name;
        int targetFailures; // of 0912, before the others fail
        Way targetWay;
    } cases[] = {
        {"a lock set through the host", 5, Way::host},
        {"four failures on the till", 4, Way::till},
    };
    // A thousand others far exceed the record bound, so the store fills up and must refuse
    // newcomers rather than drop the target's record.
    constexpr int others = 1000;
    constexpr int bound = LoginThrottle::kDefaultMaxRecords;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A main cashier with fresh preferences: its host and its own sign-in.
        await(linkHost->stop());
        // A fresh store for each case keeps the first case's lock and records out of the second.
        preferences = PreferencesStore::inMemory();
        preferences->setString(u"link_access_token"_qs, kToken);
        startHost();
        auto device = admitted(u"a"_qs);
        // The till signs in against the same preferences the host uses, so both ways in share one
        // set of throttle records.
        const auto till = std::make_shared<AuthService>(database, preferences, nullptr, nullptr, clock);
        // Whether the sign-in succeeded, and the text it answered.
        const auto signIn = [&](Way way, const QString& phone, const QString& password) {
            if (way == Way::till) {
                const bool ok = await(till->loginWithPhoneAndPassword(phone, password)).has_value();
                // A failed sign-in leaves its text in lastError; a success may leave none, hence
                // the empty default.
                return std::pair(ok, till->lastError().value_or(QString()));
            }
            device->sendJson(login("r", phone.toStdString(), password));
            const json answer = device->next("login_result").value_or(json::object());
            return std::pair(answer.value("success", false), QString::fromStdString(answer.value("error", "")));
        };
        const QDateTime start = clock->now();
        for (int i = 0; i < c.targetFailures; ++i)
            signIn(c.targetWay, u"0912"_qs, u"wrong"_qs);

        // All within the lock time, the last a second before its end.
        int answeredWrong = 0;
        std::pair<bool, QString> last;
        for (int n = 0; n < others; ++n) {
            // 1000 steps of 899 ms make 899 s, one second short of the fifteen-minute lock counted
            // from start.
            clock->advance(899ms);
            // Alternates till and host, so each way in adds 500 failures.
            const Way way = n % 2 == 0 ? Way::till : Way::host;
            // Numbers 0955000000 to 0955000999, all distinct, so every attempt needs a record of
            // its own.
            last = signIn(way, u"0955"_qs + QString::number(n).rightJustified(6, u'0'), u"wrong"_qs);
            answeredWrong += last.second == kWrongCredentialsMessage ? 1 : 0;
            // Checked after every attempt, so the bound must hold throughout, not only at the end.
            ASSERT_LE(preferences->keysStartingWith(u"login_fails_"_qs).size(), bound) << n;
            ASSERT_LE(preferences->getStringList(u"login_failure_order"_qs).value_or(QStringList{}).size(), bound) << n;
        }
        // The target takes one room, the others the rest; then they wait
        // for the oldest record, the target's.
        EXPECT_EQ(answeredWrong, bound - 1);
        // The oldest record is the target's, started at start; at start + 899 s it has 900 − 899 =
        // 1 s left, the wait the message names.
        EXPECT_EQ(last.second, LoginThrottle::storeFullMessage(1s));
        // Refused before its password is looked at: a right one gets in no more than a wrong one.
        for (const Way way : {Way::till, Way::host})
            EXPECT_EQ(signIn(way, u"0915"_qs, u"secret"_qs), std::pair(false, LoginThrottle::storeFullMessage(1s)));
        // One second before the lock ends, counted from the target's first failure at start.
        clock->set(start.addSecs(15 * 60 - 1));
        if (c.targetFailures == 5) {
            for (const Way way : {Way::till, Way::host})
                EXPECT_EQ(signIn(way, u"0912"_qs, u"secret"_qs), std::pair(false, LoginThrottle::lockMessage(1s)));
            // One second later the lock has lapsed and the right password signs in on the till.
            clock->advance(1s);
            EXPECT_TRUE(signIn(Way::till, u"0912"_qs, u"secret"_qs).first);
        } else {
            // Four failures left no lock; this fifth, after all the others, must still lock for
            // the full fifteen minutes, so the count survived.
            EXPECT_EQ(signIn(Way::host, u"0912"_qs, u"wrong"_qs), std::pair(false, LoginThrottle::lockMessage(15min)));
        }
    }
}

// With no printer the ticket waits on the print dialog for as long as
// nobody answers it; the device's next requests are answered meanwhile, and
// a dialog answered after the host went finds nothing to write to.
TEST_F(LinkHostRequestsTest, ATicketWaitingOnThePrintDialogHoldsNoLaterRequest)
{
    auto dialog = std::make_shared<HeldPrintDialog>();
    // The dialog holds each print until the test answers it; the host is restarted because it
    // receives the printer only when built.
    printer = std::make_shared<PrinterService>(std::make_shared<FakePrinterBackend>(), dialog, clock);
    await(linkHost->stop());
    startHost();
    await(tableService->openSession(u"table-1"_qs, u"w1"_qs, u"shift-1"_qs, u"s1"_qs));
    await(tableService->addOrderItem(u"s1"_qs, tea, 1, u"w1"_qs, u"l1"_qs));
    auto device = admitted(u"a"_qs);
    const auto printTicket = [&](const std::string& requestId) {
        device->sendJson({{"type", "print_table_order"},
                          {"requestId", requestId},
                          {"payload", {{"sessionId", "s1"}, {"itemIds", {"l1"}}}}});
    };

    printTicket("p1");
    ASSERT_TRUE(waitUntil([&] { return dialog->opened == 1; }));
    // Answered while p1 still waits on its dialog, so the pending print does not hold this
    // device's later requests.
    device->sendJson({{"type", "snapshot_request"}, {"requestId", "snap"}});
    const auto snapshot = device->next("snapshot");
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->value("requestId", ""), "snap");
    dialog->answer(true);
    const auto printed = device->next("print_table_order_result");
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->value("requestId", ""), "p1");
    EXPECT_TRUE(printed->value("success", false));

    printTicket("p2");
    ASSERT_TRUE(waitUntil([&] { return dialog->opened == 2; }));
    // The second dialog is left open while the host stops and is released; expired shows the
    // pending print kept no owning reference to it.
    await(linkHost->stop());
    std::weak_ptr<LanLinkHost> gone = linkHost;
    linkHost.reset();
    EXPECT_TRUE(gone.expired());
    dialog->answer(true);
    // Answering afterwards still lets the dialog close, two closings in all, with no host left to
    // answer to.
    EXPECT_TRUE(waitUntil([&] { return dialog->closed == 2; }));
}

TEST_F(LinkHostRequestsTest, AStopMidBurstWritesNothingMoreAndFreesTheHost)
{
    auto device = admitted(u"a"_qs);
    // An opening and 200 adds in one write, far more than the host can replay before the stop
    // below.
    QByteArray burst = QByteArray::fromStdString(openSession("s1", "table-1").dump()) + '\n';
    for (int i = 0; i < 200; ++i)
        burst += QByteArray::fromStdString(addItem("l" + std::to_string(i), "s1").dump()) + '\n';
    device->send(burst);
    // Waits for the first written line so that the stop lands mid-burst.
    ASSERT_TRUE(waitUntil([&] { return count(db.localTableOrderItems()) > 0; }));
    // The provider graph drops its host: stopped, then released at once.
    await(linkHost->stop());
    std::weak_ptr<LanLinkHost> gone = linkHost;
    linkHost.reset();
    // Counted after the stop, so any rise over the next 300 ms is replay that ran past it.
    const size_t atStop = count(db.localTableOrderItems());
    QTest::qWait(300);
    // At most the one replay under way when the host stopped lands.
    EXPECT_LE(count(db.localTableOrderItems()), atStop + 1);
    // Fewer than 200 rows shows the rest of the burst was dropped, not replayed.
    EXPECT_LT(count(db.localTableOrderItems()), 200u);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(device->waitClosed());
}

} // namespace
} // namespace norvelle::testing
