// The main thread's heap grown and faulted in on another thread: blocks allocated from it
// afterwards are written without a page fault on the allocating thread, and what that thread
// writes while the faulting-in runs beside it stays as written.
#include "app/HeapReserve.h"

#include <QtTest>

#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMiB = 1u << 20;

long threadFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Blocks of `block` bytes up to `total`, each page written.
std::vector<char *> allocateAndWrite(std::size_t total, std::size_t block)
{
    std::vector<char *> blocks;
    for (std::size_t done = 0; done < total; done += block) {
        auto *p = static_cast<char *>(std::malloc(block));
        std::memset(p, 0x5a, block);
        blocks.push_back(p);
    }
    return blocks;
}

// Hands the heap's free pages back to the kernel, so that what a case writes next would fault
// again: the cases start alike whatever ran before them.
void freshHeap()
{
    mallopt(M_TOP_PAD, 0);
    malloc_trim(0);
}

void release(std::vector<char *> &blocks)
{
    for (char *p : blocks)
        std::free(p);
    blocks.clear();
}

} // namespace

// A sanitizer's allocator has no brk heap and takes no glibc settings: nothing is reserved.
#if defined(__SANITIZE_ADDRESS__)
#define skipUnderSanitizer() QSKIP("the allocator is the sanitizer's")
#else
#define skipUnderSanitizer() (void)0
#endif

class TestHeapReserve : public QObject
{
    Q_OBJECT

private slots:
    void blocksComeFaultedIn_data();
    void blocksComeFaultedIn();
    void writesDuringTheFaultingInStay();
};

void TestHeapReserve::blocksComeFaultedIn_data()
{
    QTest::addColumn<std::size_t>("first");
    QTest::addColumn<std::size_t>("grown");
    QTest::addColumn<std::size_t>("block");
    // the start-up's many small blocks
    QTest::newRow("small blocks") << 3 * kMiB << std::size_t(0) << std::size_t(16 * 1024);
    // the window's backing store: one block over the mapping threshold, from the grown top
    QTest::newRow("one large block after growing") << kMiB << 2 * kMiB + 64 * 1024 << 2 * kMiB;
}

void TestHeapReserve::blocksComeFaultedIn()
{
    QFETCH(std::size_t, first);
    QFETCH(std::size_t, grown);
    QFETCH(std::size_t, block);

    skipUnderSanitizer();
    freshHeap();
    orv::HeapReserve heap(first);
    heap.grow(grown);
    heap.wait();
    QVERIFY2(heap.reserved() >= (first + grown) / 2, "the heap did not grow");
    if (!heap.faultedIn())
        QSKIP("the kernel cannot fault pages in ahead (before Linux 5.14)");

    const std::size_t total = grown ? block : 2 * kMiB;
    const long before = threadFaults();
    std::vector<char *> blocks = allocateAndWrite(total, block);
    const long faults = threadFaults() - before;
    release(blocks);
    // Unreserved, each of the 512 pages written takes a fault of its own.
    QVERIFY2(faults < 32, qPrintable(QStringLiteral("%1 page faults writing %2 KB").arg(faults).arg(total / 1024)));
}

void TestHeapReserve::writesDuringTheFaultingInStay()
{
    skipUnderSanitizer();
    freshHeap();
    orv::HeapReserve heap(4 * kMiB);
    QVERIFY(heap.reserved() > 0);
    // Written at once, while the other thread is faulting the same pages in.
    std::vector<char *> blocks;
    constexpr std::size_t kBlock = 8 * 1024;
    for (std::size_t i = 0; i < 3 * kMiB / kBlock; ++i) {
        auto *p = static_cast<char *>(std::malloc(kBlock));
        std::memset(p, int(i % 251) + 1, kBlock);
        blocks.push_back(p);
    }
    heap.wait();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const char expected = char(i % 251 + 1);
        for (std::size_t at = 0; at < kBlock; at += 512)
            QCOMPARE(blocks[i][at], expected);
    }
    release(blocks);
}

QTEST_GUILESS_MAIN(TestHeapReserve)
#include "tst_heapreserve.moc"
