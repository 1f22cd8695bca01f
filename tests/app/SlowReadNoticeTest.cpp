/*
 * Checks the progress line shown for a slow read, through a stream whose buffer can be watched
 * from another thread. The notice writes from its own thread into the buffer, which stores the
 * text under a mutex and wakes the waiting test. The notice starts when it is constructed and ends
 * with its scope, so each test reads the final text only after that scope closes. The buffer and
 * stream are declared before the notice because they must outlive it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

#include "SlowReadNotice.h"

namespace {

// Collects what the notice's thread writes, and lets the test wait for it.
class WatchedBuffer : public std::streambuf {
public:
    // Returns false if the limit passes with nothing written. The predicate also catches text that
    // arrived before the wait began, which a bare wait would miss.
    bool waitForText(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex);
        return written.wait_for(lock, limit, [this] { return !text.empty(); });
    }
    std::string collected() {
        const std::lock_guard<std::mutex> lock(mutex);
        return text;
    }

protected:
    // The lock is released before the notification, so the woken test can take the mutex straight
    // away.
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            text.append(bytes, size_t(count));
        }
        written.notify_all();
        return count;
    }
    // The buffer has no put area, so single characters arrive here and go through xsputn, which
    // gives them the same locking and wake-up.
    int_type overflow(int_type character) override {
        if (character == traits_type::eof()) return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        xsputn(&byte, 1);
        return character;
    }

private:
    std::mutex mutex;
    std::condition_variable written;
    std::string text;
};

TEST(SlowReadNotice, SlowReadShowsTheProgressLineAndClearsItWhenTheReadEnds) {
    WatchedBuffer buffer;
    std::ostream stream(&buffer);
    {
        const SlowReadNotice notice(stream, true, "models/big.stl", 0.0);
        ASSERT_TRUE(buffer.waitForText(std::chrono::seconds(30)));
    }
    // "\r\033[K" returns to the line's start and erases it. The second one is written as the
    // notice ends, leaving the terminal line blank.
    EXPECT_EQ(buffer.collected(), "\r\033[K[1/1] models/big.stl\r\033[K");
}

TEST(SlowReadNotice, QuickOrUnshownReadWritesNothingAndEndsAtOnce) {
    struct Case {
        bool shown;
        double delaySeconds;
    };
    // The first case is shown but ends long before its hour of delay; the second has no delay but
    // is not to be shown.
    for (const Case& c : {Case{true, 3600.0}, Case{false, 0.0}}) {
        WatchedBuffer buffer;
        std::ostream stream(&buffer);
        const auto start = std::chrono::steady_clock::now();
        {
            const SlowReadNotice notice(stream, c.shown, "small.stl", c.delaySeconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // An end that waited out the hour would never get here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        EXPECT_EQ(buffer.collected(), "") << "shown " << c.shown;
    }
}

}  // namespace
