/*
 * Tests ReusePool with both cell kinds: a template runs the same checks on table and collection
 * cells, and a second test uses CountingCell to see prepareForReuse. WarningLog swaps Qt's message
 * handler for its own lifetime and collects warnings.
 */
#include "kit/CollectionViewCell.h"
#include "kit/ReusePool.h"
#include "kit/TableViewCell.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Set only while a WarningLog lives; the handler is a capture-less lambda, so it reaches the list
// through this global.
QStringList* g_warnings = nullptr;

// Collects the warnings issued while it lives.
class WarningLog {
public:
    WarningLog()
    {
        g_warnings = &m_warnings;
        // The previous handler is kept so the destructor can put it back.
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg && g_warnings)
                g_warnings->append(message);
        });
    }
    ~WarningLog()
    {
        qInstallMessageHandler(m_previous);
        g_warnings = nullptr;
    }
    const QStringList& warnings() const { return m_warnings; }

private:
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};

class CountingCell : public kit::CollectionViewCell {
public:
    int reused = 0;

protected:
    void prepareForReuse() override { ++reused; }
};

// A table cell and a collection cell go through the same pool: what one view kind does with a
// cell the other does too.
template <class Cell>
void checkPool()
{
    QWidget content;
    kit::ReusePool<Cell> pool;
    pool.registerFactory(QStringLiteral("Photo"), [] { return new Cell(); });

    // The cell handed out is parented to the content widget, as checked below.
    Cell* made = pool.take(QStringLiteral("Photo"), QStringLiteral("Photo"), &content, QStringLiteral("cell"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->reuseIdentifier(), QStringLiteral("Photo"));
    EXPECT_EQ(made->parentWidget(), &content);
    pool.put(made->reuseIdentifier(), made);
    EXPECT_EQ(pool.queued(QStringLiteral("Photo")), 1u);
    EXPECT_EQ(pool.take(QStringLiteral("Photo"), QStringLiteral("Photo"), &content, QStringLiteral("cell")), made)
        << "a queued cell is handed out again";
    EXPECT_EQ(pool.queued(QStringLiteral("Photo")), 0u);

    // A cell the data source made itself has no identifier: nobody can ask for it again, so it
    // is deleted rather than kept hidden for good.
    QPointer<Cell> unnamed = new Cell();
    unnamed->setParent(&content);
    // The pool schedules the deletion rather than deleting at once, hence the posted
    // DeferredDelete delivery before the check.
    pool.put(unnamed->reuseIdentifier(), unnamed.data());
    EXPECT_EQ(pool.queued(QString()), 0u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(unnamed.isNull());

    // Only warnings issued from here to the end of the function are collected.
    WarningLog log;
    EXPECT_EQ(pool.take(QStringLiteral("Map"), QStringLiteral("Map"), &content, QStringLiteral("cell")), nullptr);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings().front().contains(QStringLiteral("Map"))) << "the warning names the identifier";
}

} // namespace

TEST(ReusePool, QueuesNamedCellsDeletesUnnamedOnesAndNamesAMissingIdentifier)
{
    {
        SCOPED_TRACE("table cell");
        checkPool<kit::TableViewCell>();
    }
    {
        SCOPED_TRACE("collection cell");
        checkPool<kit::CollectionViewCell>();
    }
}

TEST(ReusePool, PreparesAQueuedViewBeforeHandingItOutAgain)
{
    QWidget content;
    kit::ReusePool<kit::CollectionViewCell> pool;
    pool.registerFactory(QStringLiteral("Count"), [] { return new CountingCell(); });
    // The cast holds because the "Count" factory makes CountingCell.
    auto* cell = static_cast<CountingCell*>(
        pool.take(QStringLiteral("Count"), QStringLiteral("Count"), &content, QStringLiteral("cell")));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reused, 0) << "a new cell is not prepared for reuse";
    pool.put(QStringLiteral("Count"), cell);
    EXPECT_EQ(pool.take(QStringLiteral("Count"), QStringLiteral("Count"), &content, QStringLiteral("cell")), cell);
    // Prepared once, on the second take, since it came from the queue.
    EXPECT_EQ(cell->reused, 1);
}
