// A writer killed at random instants must leave a save that opens, is intact and holds at
// least every value whose set had answered true.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/store/SaveFile.h"
#include "tests/store/TempDir.h"

using store::SaveFile;

namespace {

[[noreturn]] void RunWriter(const std::filesystem::path& dir, int ackFd) {
  auto save = SaveFile::Open(dir);
  if (!save->Writable()) _exit(3);
  int value = save->Prefs().GetInt("counter", 0);
  std::vector<int> recent = save->Objects().GetIntList("recent").value_or(std::vector<int>{});
  // The writer before may have died between its two sets: catch the list up first, or two
  // such deaths in a row would leave it two behind the counter.
  if (value > 0 && (recent.empty() || recent.back() < value)) {
    recent.push_back(value);
    if (!save->Objects().SetIntList("recent", recent)) _exit(6);
  }
  for (;;) {
    ++value;
    if (!save->Prefs().SetInt("counter", value)) _exit(4);
    if (write(ackFd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(5);
    // Traffic on the object table too, as a level end writes both.
    recent.push_back(value);
    if (recent.size() > 20) recent.erase(recent.begin());
    if (!save->Objects().SetIntList("recent", recent)) _exit(6);
    if (!save->Objects().SetRecord("last", std::to_string(value))) _exit(7);
    // Some kills land inside a checkpoint, as on pause.
    if (value % 64 == 0 && !save->Checkpoint()) _exit(8);
  }
}

}  // namespace

TEST(SaveFileCrash, KilledWritersLeaveAnIntactSaveWithEveryAcknowledgedValue) {
  testing_support::TempDir dir;
  const unsigned seed = std::random_device{}();
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  int lastAck = 0;
  int kills = 0;
  for (int round = 0; round < 24; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunWriter(dir.Path(), fds[1]);
    }
    close(fds[1]);
    // Every fourth kill comes early, while the writer is still opening and recovering.
    const auto delayUs =
        static_cast<useconds_t>(round % 4 == 3 ? rng() % 3000 : 2000 + rng() % 50000);
    usleep(delayUs);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, exit " << WEXITSTATUS(status);
    ++kills;
    int value = 0;
    while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
      lastAck = std::max(lastAck, value);
    close(fds[0]);

    auto save = SaveFile::Open(dir.Path());
    ASSERT_TRUE(save->Writable()) << "round " << round;
    ASSERT_FALSE(save->MovedAside().has_value()) << "round " << round;
    ASSERT_EQ(save->IntegrityCheck(), "ok") << "round " << round;
    const int stored = save->Prefs().GetInt("counter", 0);
    ASSERT_GE(stored, lastAck) << "round " << round << ": an acknowledged value was lost";
    ASSERT_LE(stored, lastAck + 1) << "round " << round;
    if (stored > 0) {
      const auto recent = save->Objects().GetIntList("recent");
      ASSERT_TRUE(recent.has_value());
      if (!recent->empty()) {
        EXPECT_GE(recent->back(), stored - 1);
        EXPECT_LE(recent->back(), stored);
      }
    }
    lastAck = stored;  // the next writer continues from what the file holds
  }
  EXPECT_EQ(kills, 24);
  EXPECT_GT(lastAck, 0) << "no writer got as far as one acknowledged set";
}
