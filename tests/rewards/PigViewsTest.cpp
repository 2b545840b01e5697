// The pig screens: a piece after a won level, the merge of five parts, the pig award and the
// dividend screen with its ranking.
#include <set>

#include "game/rewards/AcquireAnimView.h"
#include "game/rewards/AcquirePigView.h"
#include "game/rewards/CompoundView.h"
#include "game/rewards/DividendView.h"
#include "platform/base/Random.h"
#include "platform/store/ObjectStore.h"
#include "platform/store/SaveFile.h"
#include "tests/rewards/RewardsFixture.h"

namespace {

// Helpers for setting up the pieces held and the stored ranking, and for reading the dividend rows
// through their child components.
class PigViews : public RewardsTest {
 protected:
  void TearDown() override {
    // A test may install a seed source that refers to one of its local variables, so it has to go
    // before anything can draw from it again.
    platform::Random::SetFreshSeedSource(nullptr);
    RewardsTest::TearDown();
  }

  // Brings each part to the wanted count, the first number being for part 1. SetAnimNum adds one
  // piece and ReduceAnimNum takes one away, so both directions need a loop; parts beyond the given
  // numbers stay as they are.
  static void Pieces(std::initializer_list<int> counts) {
    int part = 1;
    for (int want : counts) {
      while (info().GetAnimNum(part) < want)
        info().SetAnimNum(part);
      while (info().GetAnimNum(part) > want)
        info().ReduceAnimNum(part);
      ++part;
    }
  }
  static std::vector<int> Held() {
    std::vector<int> out;
    for (int part = 1; part <= 5; ++part)
      out.push_back(info().GetAnimNum(part));
    return out;
  }
  // Writes the ranking straight into the default save's objects. The three lists run in parallel:
  // the entries at one index form one row.
  static void Ranking(const std::vector<int>& counts, const std::vector<int>& ids,
                      const std::vector<int>& heads) {
    store::ObjectStore& objects = store::SaveFile::Default().Objects();
    objects.SetIntList(MyGameInfo::kFengHongNum, counts);
    objects.SetIntList(MyGameInfo::kFengHongId, ids);
    objects.SetIntList(MyGameInfo::kFengHongHead, heads);
  }
  static DividendView& ShowDividends() {
    ui().ShowWind("DividendView");
    return Window<DividendView>("DividendView");
  }
  // The index must be that of an existing row, as the result of the cast is dereferenced
  // unchecked.
  static uikit::Component& Row(DividendView& view, int index) {
    return *dynamic_cast<uikit::Component*>(view.list->GetChildAt(index));
  }
  static std::string RowText(DividendView& view, int index, std::string_view child) {
    return dynamic_cast<uikit::TextField*>(Row(view, index).GetChildByPath(child))->Text();
  }
  static std::string RowHead(DividendView& view, int index) {
    return dynamic_cast<uikit::Loader*>(Row(view, index).GetChildByPath("mask.loder"))->Url();
  }
  // Counts the events whose whole argument text matches, so other events sent along the way do no
  // harm.
  int Sent(const std::string& args) const {
    int n = 0;
    for (const auto& a : CallsOf("umengOnEvent"))
      n += a == args ? 1 : 0;
    return n;
  }
};

TEST_F(PigViews, EveryPartCanDropAndTheGetButtonKeepsTheDrawnPiece) {
  std::uint64_t seed = 1;
  // Each fresh generator gets the next seed, 1, 2, 3 and so on, so the 200 draws vary yet come out
  // the same in every run.
  platform::Random::SetFreshSeedSource([&seed] { return seed++; });
  std::set<int> drawn;
  for (int i = 0; i < 200; ++i) {
    ui().ShowWind("AcquireAnimView");
    auto& view = Window<AcquireAnimView>("AcquireAnimView");
    ASSERT_GE(view.n, 1);
    ASSERT_LE(view.n, 5);
    drawn.insert(view.n);
    // Hidden without a tap, so none of these 200 showings hands out a piece; the count of 1 after
    // the get button depends on that.
    view.HideImmediately();
  }
  EXPECT_EQ(drawn, (std::set<int>{1, 2, 3, 4, 5}));

  ui().ShowWind("AcquireAnimView");
  auto& view = Window<AcquireAnimView>("AcquireAnimView");
  // Remembered before the tap, because the piece credited must be the one the pictures showed.
  const int n = view.n;
  EXPECT_EQ(view.Ldr("loder1").Url(), "ui://MainPanel/font" + std::to_string(n));
  EXPECT_EQ(view.Ldr("loder2").Url(), "ui://MainPanel/anim" + std::to_string(n));
  EXPECT_NE(view.Ldr("loder1").GetPicture(), nullptr);
  EXPECT_NE(view.Ldr("loder2").GetPicture(), nullptr);
  ASSERT_TRUE(Tap("AcquireAnimView", "btnGet"));
  EXPECT_EQ(info().GetAnimNum(n), 1);
  EXPECT_FALSE(Open("AcquireAnimView"));
  EXPECT_TRUE(Open("HongBaoNewView"));
}

TEST_F(PigViews, AFullSetMergesIntoOnePigAndLeadsToTheDividends) {
  // Starts from a value other than 15, so that the 15 read after the merge shows it was changed.
  info().PigTimes(3);
  Pieces({1, 1, 1, 1, 0});
  ui().ShowWind("CompoundView");
  auto& merge = Window<CompoundView>("CompoundView");
  EXPECT_EQ(merge.Txt("txt4").Text(), "1");
  EXPECT_EQ(merge.Txt("txt5").Text(), "0");
  // The missing part shows grey, the ones held in colour.
  EXPECT_TRUE(merge.Get("imgAnim5").Grayed());
  EXPECT_TRUE(merge.Get("imgName5").Grayed());
  EXPECT_FALSE(merge.Get("imgAnim4").Grayed());
  EXPECT_FALSE(merge.canCompound);
  EXPECT_TRUE(merge.Btn("btnCompound").Grayed());
  // A greyed button must refuse the tap, and no pig may come of it.
  EXPECT_FALSE(Tap("CompoundView", "btnCompound"));
  EXPECT_EQ(info().MyPigs(), 0);

  // Adds the fifth piece; the window is then hidden and shown again to take up the new count.
  info().SetAnimNum(5);
  merge.HideImmediately();
  ui().ShowWind("CompoundView");
  EXPECT_TRUE(merge.canCompound);
  EXPECT_FALSE(merge.Btn("btnCompound").Grayed());
  EXPECT_FALSE(merge.Get("imgAnim5").Grayed());
  // The day and overall totals are compared with their values just before the merge, so the test
  // does not depend on where they start.
  const int day = info().DayPigs(), all = info().AllPigs();
  ASSERT_TRUE(Tap("CompoundView", "btnCompound"));
  EXPECT_EQ(Held(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(info().MyPigs(), 1);
  EXPECT_EQ(info().DayPigs(), day + 1);
  EXPECT_EQ(info().AllPigs(), all + 1);
  EXPECT_EQ(info().PigTimes(), 15);
  EXPECT_TRUE(Open("AcquirePigView"));
  // The set is spent: the screen below shows it at once.
  EXPECT_EQ(merge.Txt("txt1").Text(), "0");
  EXPECT_TRUE(merge.Btn("btnCompound").Grayed());
  EXPECT_EQ(Sent("(synthp)"), 1);
  EXPECT_EQ(Sent("(synthu)"), 1);
  // The last count in the ranking is now 1, the same as the player's own pigs.
  EXPECT_EQ(info().RankingList(MyGameInfo::kFengHongNum).back(), 1);

  ASSERT_TRUE(Tap("AcquirePigView", "btnGoTo"));
  EXPECT_FALSE(Open("AcquirePigView"));
  EXPECT_TRUE(Open("DividendView"));
  EXPECT_EQ(Window<DividendView>("DividendView").Txt("txtMyPig").Text(), "1");
}

TEST_F(PigViews, EachPigAwardShowingIsOnePig) {
  for (int i = 1; i <= 2; ++i) {
    ui().ShowWind("AcquirePigView");
    // The pig is credited by the showing itself, with no button tapped, so showing this window a
    // second time for the same pig would count it twice.
    EXPECT_EQ(info().MyPigs(), i);
    Window<AcquirePigView>("AcquirePigView").HideImmediately();
  }
}

TEST_F(PigViews, BackFromTheMergeGoesHome) {
  for (const char* button : {"btnBack", "btnGo"}) {
    SCOPED_TRACE(button);
    // Reset for each button, so that the count of 1 below belongs to this pass alone.
    MainStandIn::shows = 0;
    ui().ShowWind("CompoundView");
    ASSERT_TRUE(Tap("CompoundView", button));
    EXPECT_FALSE(Open("CompoundView"));
    EXPECT_EQ(MainStandIn::shows, 1);
    // Closed again so that the second button also starts without a main screen.
    Window<MainStandIn>("MainView").HideImmediately();
  }
}

TEST_F(PigViews, TheDividendFiguresShowInTheGeneralNumberForm) {
  info().lastEarnings(345.5f);
  // A float holds this as about 31234.5703, so the expected text relies on rounding to seven
  // significant digits; 200.0 in turn loses its decimals.
  info().HistoryEarnings(31234.57f);
  info().dayEarnings(200.0f);
  info().MyPigs(0);
  info().AllPigs(42);
  info().DayPigs(13);
  DividendView& view = ShowDividends();
  EXPECT_EQ(view.Txt("txtYesterday").Text(), "345.5");
  EXPECT_EQ(view.Txt("txtHistory").Text(), "31234.57");
  EXPECT_EQ(view.Txt("txtDividend").Text(), "200");
  EXPECT_EQ(view.Txt("txtAllPig").Text(), "42");
  EXPECT_EQ(view.Txt("txtTodayPig").Text(), "13");
  EXPECT_EQ(view.Txt("txtMyPig").Text(), "0");
}

TEST_F(PigViews, OnlyTheFirstRowWithThePlayersCountIsThePlayers) {
  struct Case {
    int mine;
    int playerRow;  // -1: none
  };
  // With 3 pigs the rows at index 1 and 2 both match and only the first becomes the player's. With
  // 0 none does, although the last row also has 0, and 9 is not in the list.
  for (const Case c : {Case{3, 1}, Case{0, -1}, Case{9, -1}}) {
    SCOPED_TRACE(c.mine);
    info().MyPigs(c.mine);
    info().PlayerID(7654321);
    Ranking({5, 3, 3, 0}, {1111111, 2222222, 3333333, 4444444}, {4, 7, 9, 20});
    DividendView& view = ShowDividends();
    ASSERT_EQ(view.list->NumItems(), 4);
    const std::vector<std::string> ids = {"1111111", "2222222", "3333333", "4444444"};
    const std::vector<std::string> heads = {"4", "7", "9", "20"};
    for (int i = 0; i < 4; ++i) {
      const bool mine = i == c.playerRow;
      EXPECT_EQ(RowText(view, i, "txtID"), mine ? "7654321" : ids[static_cast<std::size_t>(i)]);
      // The player's row takes head 0 along with the player's ID; every other row keeps the stored
      // head.
      EXPECT_EQ(RowHead(view, i),
                "ui://MainPanel/" + (mine ? std::string("0") : heads[static_cast<std::size_t>(i)]));
    }
    // The second row with 3 pigs keeps its count, having only lost the claim to be the player's.
    EXPECT_EQ(RowText(view, 2, "txtPigNum"), "3");
    // A well-formed address is not enough: the picture behind it has to be found too.
    EXPECT_NE(dynamic_cast<uikit::Loader*>(Row(view, 0).GetChildByPath("mask.loder"))->GetPicture(),
              nullptr);
    view.HideImmediately();
  }
}

TEST_F(PigViews, TheRankingShowsAtMostTwentyRowsAndNoneBeyondItsShortestList) {
  std::vector<int> counts(25, 1), ids(25, 1234567), heads(25, 3);
  struct Case {
    std::size_t counts, ids, heads;
    int rows;
  };
  // The row count is the smallest of the three lengths and 20: 25/25/25 gives 20, 8/5/8 gives 5,
  // 8/8/2 gives 2, and an empty list gives none.
  for (const Case c : {Case{25, 25, 25, 20}, Case{6, 6, 6, 6}, Case{8, 5, 8, 5}, Case{8, 8, 2, 2},
                       Case{0, 25, 25, 0}}) {
    SCOPED_TRACE(testing::Message() << c.counts << "/" << c.ids << "/" << c.heads);
    // Each list is the front part of its 25 entries, cut to the length of the case.
    Ranking({counts.begin(), counts.begin() + static_cast<long>(c.counts)},
            {ids.begin(), ids.begin() + static_cast<long>(c.ids)},
            {heads.begin(), heads.begin() + static_cast<long>(c.heads)});
    DividendView& view = ShowDividends();
    EXPECT_EQ(view.list->NumItems(), c.rows);
    view.HideImmediately();
  }
}

TEST_F(PigViews, TheRulesButtonsOpenTheRulesAndBackGoesHomeOnlyFromAnEmptyScreen) {
  ShowDividends();
  for (const char* button : {"btnHint", "btnHint2"}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(Tap("DividendView", button));
    EXPECT_TRUE(Open("StrategyView"));
    // The rules must be closed before the second button is tried, and the dividend screen beneath
    // has to stay open for it.
    ASSERT_TRUE(Tap("StrategyView", "btnBack"));
    EXPECT_FALSE(Open("StrategyView"));
  }
  ASSERT_TRUE(Tap("DividendView", "btnBack"));
  EXPECT_FALSE(Open("DividendView"));
  EXPECT_EQ(MainStandIn::shows, 1);

  // With the in-level screen open, going back uncovers that one, so the main screen's count must
  // stay at the 1 reached above.
  ui().ShowWind("GameView");
  ShowDividends();
  ASSERT_TRUE(Tap("DividendView", "btnBack"));
  EXPECT_EQ(MainStandIn::shows, 1);  // the in-level screen is still there
}

}  // namespace
