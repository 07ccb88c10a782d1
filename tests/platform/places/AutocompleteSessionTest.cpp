/*
 * Tests AutocompleteSession against FakePlaceSearch, which records each autocomplete and details
 * call as a Call holding its text, session token, handle and completion. The fixture builds a
 * session with a chosen debounce and collects every predictions-handler call into answers. The
 * tests cover debouncing, cancelling stale questions and dropping their late answers, and passing
 * failures on. They also cover blank text, one session token reused until a pick, and cancelling
 * on a new pick or on destruction.
 */
#include "FakePlaceSearch.h"
#include "TestSupport.h"

#include "places/AutocompleteSession.h"
#include "places/SessionToken.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace std::chrono_literals;
using places::AutocompleteSession;
using places::Prediction;

namespace {

struct Answer {
    // The query and result exactly as the handler received them.
    QString query;
    base::Result<QList<Prediction>> result;
};

class AutocompleteSessionTest : public ::testing::Test {
protected:
    void makeSession(std::chrono::milliseconds debounce)
    {
        // The session shares the fake search, so the test sees every call the session makes.
        session = std::make_unique<AutocompleteSession>(search, debounce);
        session->setPredictionsHandler([this](const QString& query, const base::Result<QList<Prediction>>& result) {
            answers.append({query, result});
        });
    }

    // Types `text` and waits for the question it leads to.
    std::shared_ptr<FakePlaceSearch::Call> ask(const QString& text)
    {
        const auto before = search->autocompleteCalls.size();
        session->setQuery(text);
        // Returns nullptr on timeout, so callers must ASSERT the pointer before using it.
        if (!testsupport::waitUntil([&] { return search->autocompleteCalls.size() > before; }))
            return nullptr;
        return search->autocompleteCalls.last();
    }

    std::shared_ptr<FakePlaceSearch> search = std::make_shared<FakePlaceSearch>();
    std::unique_ptr<AutocompleteSession> session;
    QList<Answer> answers;
};

const Prediction palaceSquare{"sample-palace-square", "Palace Square, Saint Petersburg, Russia", "Palace Square",
                              "Saint Petersburg, Russia", {}};

TEST_F(AutocompleteSessionTest, TypingAsksOnceItPausesAndOnlyForTheLatestText)
{
    // A 400 ms debounce with 20 ms gaps means no call right after typing. Exactly one call, for
    // "Pal", must follow, and no more within a further 300 ms.
    makeSession(400ms);
    session->setQuery("P");
    testsupport::spin(20ms);
    session->setQuery("Pa");
    testsupport::spin(20ms);
    session->setQuery("Pal");
    EXPECT_TRUE(search->autocompleteCalls.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !search->autocompleteCalls.isEmpty(); }));
    testsupport::spin(300ms);
    ASSERT_EQ(search->autocompleteCalls.size(), 1);
    EXPECT_EQ(search->autocompleteCalls.first()->text, "Pal");
}

TEST_F(AutocompleteSessionTest, ANewQuestionCancelsTheOlderOneWhoseAnswerIsDropped)
{
    // A 1 ms debounce lets ask return almost at once.
    makeSession(1ms);
    const auto older = ask("Pa");
    ASSERT_TRUE(older);
    const auto newer = ask("Pal");
    ASSERT_TRUE(newer);
    // A finished handle means the older question was cancelled when "Pal" was asked.
    EXPECT_TRUE(older->handle->isFinished());
    EXPECT_FALSE(newer->handle->isFinished());
    EXPECT_TRUE(answers.isEmpty()) << "a cancelled question is not an answer";

    // The fake calls the completion synchronously, so the handler has run by the next line.
    newer->predictions(QList<Prediction>{palaceSquare});
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first().query, "Pal");
    ASSERT_TRUE(answers.first().result);
    EXPECT_EQ(answers.first().result->first(), palaceSquare);
}

TEST_F(AutocompleteSessionTest, AnAnswerThatArrivesAfterANewerQuestionIsDropped)
{
    makeSession(1ms);
    const auto older = ask("Pa");
    ASSERT_TRUE(older);
    // The reply was already on its way when the user typed on: the cancel came too late.
    auto lateCompletion = std::exchange(older->predictions, nullptr);
    ASSERT_TRUE(ask("Pal"));
    lateCompletion(QList<Prediction>{palaceSquare});
    EXPECT_TRUE(answers.isEmpty());
}

TEST_F(AutocompleteSessionTest, FailuresReachTheHandler)
{
    makeSession(1ms);
    const auto call = ask("Pa");
    ASSERT_TRUE(call);
    // A failure is passed on as a failed Result rather than swallowed.
    call->predictions(base::failure(base::Error("places", 3, "The service could not complete the request.")));
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers.first().result);
}

TEST_F(AutocompleteSessionTest, BlankTextCancelsAndReportsNoPredictionsAtOnce)
{
    makeSession(1ms);
    const auto call = ask("Pa");
    ASSERT_TRUE(call);
    // Whitespace-only text counts as blank. It cancels the pending call and reports an empty list
    // synchronously.
    session->setQuery("   ");
    EXPECT_TRUE(call->handle->isFinished());
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers.first().result);
    EXPECT_TRUE(answers.first().result->isEmpty());
    testsupport::spin(50ms);
    // Still one call after 50 ms, so blank text starts no debounced question.
    EXPECT_EQ(search->autocompleteCalls.size(), 1);
}

TEST_F(AutocompleteSessionTest, OneTokenPerSessionWhichThePickEnds)
{
    makeSession(1ms);
    // A version-4 UUID pattern: a "4" opens the third group and the fourth group starts with 8, 9,
    // a or b.
    static const QRegularExpression uuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    const auto first = ask("Pa");
    const auto second = ask("Pal");
    ASSERT_TRUE(first && second);
    const QString token = first->sessionToken;
    EXPECT_TRUE(uuidV4.match(token).hasMatch()) << token.toStdString();
    EXPECT_EQ(second->sessionToken, token);

    std::optional<base::Result<places::Place>> picked;
    // The details request uses the prediction's id and the same session token.
    session->select(palaceSquare, [&](base::Result<places::Place> place) { picked = place; });
    ASSERT_EQ(search->detailsCalls.size(), 1);
    EXPECT_EQ(search->detailsCalls.first()->text, "sample-palace-square");
    EXPECT_EQ(search->detailsCalls.first()->sessionToken, token);
    EXPECT_TRUE(second->handle->isFinished()) << "the pick cancels the pending question";

    search->detailsCalls.first()->place(places::Place{"sample-palace-square", "Palace Square", {}, {59.939, 30.3158}, {}});
    ASSERT_TRUE(picked && *picked);
    EXPECT_EQ((*picked)->name, "Palace Square");

    const auto next = ask("Mo");
    ASSERT_TRUE(next);
    EXPECT_TRUE(uuidV4.match(next->sessionToken).hasMatch());
    // After a pick, the next autocomplete starts a new session with a fresh token.
    EXPECT_NE(next->sessionToken, token) << "a new search session gets a fresh token";
    EXPECT_NE(places::makeSessionToken(), places::makeSessionToken());
}

TEST_F(AutocompleteSessionTest, ALaterPickCancelsAnEarlierOne)
{
    makeSession(1ms);
    int earlier = 0;
    int later = 0;
    session->select(palaceSquare, [&](base::Result<places::Place>) { ++earlier; });
    // The second select cancels the first details call. The first callback must never run, even
    // after the later answer.
    session->select(palaceSquare, [&](base::Result<places::Place>) { ++later; });
    ASSERT_EQ(search->detailsCalls.size(), 2);
    EXPECT_TRUE(search->detailsCalls.first()->handle->isFinished());
    search->detailsCalls.last()->place(places::Place{});
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(later, 1);
}

TEST_F(AutocompleteSessionTest, DestroyingTheSessionCancelsWhatRuns)
{
    makeSession(1ms);
    const auto question = ask("Pa");
    ASSERT_TRUE(question);
    int picked = 0;
    session->select(palaceSquare, [&](base::Result<places::Place>) { ++picked; });
    // Starts a debounce that must not fire once the session is gone.
    session->setQuery("Mos");
    session.reset();
    // Destroying the session cancels the pending details call.
    EXPECT_TRUE(search->detailsCalls.first()->handle->isFinished());
    testsupport::spin(50ms);
    EXPECT_EQ(search->autocompleteCalls.size(), 1) << "the debounced question is not asked";
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(answers.isEmpty());
}

} // namespace
