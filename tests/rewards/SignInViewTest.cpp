/*
 * Drives the sign-in screen over a chosen first start and a stored list of signed days, then
 * checks the marks on the day list, the button, the envelope that opens and the list written back.
 * The first start and the stored list are set before the screen is shown, because the screen works
 * out the reached days and their marks from them. A tap on a day or on btnGet closes the screen
 * and leads to the envelope if a day could be signed. Window references are kept over a close and
 * a second show, which relies on the manager reusing the same window object.
 */
#include "game/rewards/SignInView.h"

#include <string>
#include <vector>

#include "platform/store/SaveFile.h"
#include "tests/rewards/FeaturesFixture.h"

namespace {

class SignIn : public FeaturesTest {
 protected:
  // The first start `hours` before the app started now.
  void FirstStartHoursAgo(double hours) {
    // Both ends of the interval come from kStart, so exactly `hours` lie between them and 23.99
    // stays just short of a full day.
    info().today = kStart;
    info().FirstLoginData(kStart.AddHours(-hours));
  }
  // The list holds indices from 0 in the order of signing: {0, 2} means days 1 and 3.
  static void StoreSigned(const std::vector<int>& days) {
    store::SaveFile::Default().Objects().SetIntList("siginList", days);
  }
  static std::vector<int> StoredSigned() {
    // A missing key reads as an empty list, so a caller cannot tell "never stored" from "stored
    // empty".
    return store::SaveFile::Default()
        .Objects()
        .GetIntList("siginList")
        .value_or(std::vector<int>{});
  }
  SignInView& Show() {
    ui().ShowWind("SignInView");
    return Window<SignInView>("SignInView");
  }
  // Which days (from 1) show the "can sign" and the "signed" marks.
  static std::vector<int> DaysShowing(SignInView& view, const char* mark) {
    std::vector<int> days;
    for (int i = 0; i < view.list->NumItems(); ++i) {
      auto* item = dynamic_cast<uikit::Component*>(view.list->GetChildAt(i));
      if (item->GetChild(mark)->Visible()) days.push_back(i + 1);
    }
    return days;
  }
  // True means the tap reached the row, not that the day was signed: days already signed or not
  // yet reached take the tap too.
  static bool TapDay(int index) { return TapWindowListItem("SignInView", "list", index).reached; }
};

TEST_F(SignIn, FirstStartSignsDayOneForHalfAnEnvelopeAndMarksItNextTime) {
  FirstStartHoursAgo(0);
  StoreSigned({});
  SignInView& view = Show();
  ASSERT_EQ(view.list->NumItems(), 15);
  EXPECT_EQ(view.signDays, 1);
  EXPECT_EQ(DaysShowing(view, "imgToday"), std::vector<int>{1});
  EXPECT_TRUE(DaysShowing(view, "imgMask").empty());
  auto* day10 = dynamic_cast<uikit::Component*>(view.list->GetChildAt(9));
  EXPECT_EQ(day10->GetChildAs<uikit::TextField>("txtDay")->Text(), "第10天");
  EXPECT_TRUE(view.Btn("btnGet").Touchable());
  // Reads 0 with one day reached and none signed, and 1 further down once that day is in the list.
  EXPECT_EQ(info().canSigin(), 0);

  const float fullHigh = info().gradeConfig->max;
  ASSERT_TRUE(TapDay(0));
  EXPECT_FALSE(Open("SignInView"));
  EXPECT_TRUE(Open("ObtainView"));
  EXPECT_EQ(info().currHongbaoType, 3);
  EXPECT_GT(info().currHongbao, 0.0f);
  EXPECT_LE(info().currHongbao, fullHigh / 2.0f + 0.01f);
  EXPECT_EQ(info().SignNum(), 1);
  EXPECT_EQ(info().SignData(), kStart);
  EXPECT_EQ(StoredSigned(), std::vector<int>{0});  // stored as the window went away

  ui().CloseWind("ObtainView");
  Show();
  EXPECT_EQ(DaysShowing(view, "imgMask"), std::vector<int>{1});
  EXPECT_TRUE(DaysShowing(view, "imgToday").empty());
  EXPECT_FALSE(view.Btn("btnGet").Touchable());
  EXPECT_TRUE(view.Btn("btnGet").Grayed());
  EXPECT_EQ(info().canSigin(), 1);
  EXPECT_TRUE(TapDay(0));  // a signed day does nothing
  EXPECT_TRUE(Open("SignInView"));
  EXPECT_EQ(info().SignNum(), 1);
}

TEST_F(SignIn, ADayIsReachedTwentyFourHoursAfterTheFirstStartNotAtMidnight) {
  struct Case {
    double hoursAgo;
    int days;
  };
  // The count is the whole days passed plus one: 73 hours give 3 + 1 = 4. It is not capped at the
  // fifteen listed days, so 480 hours give 21.
  for (const Case& c :
       {Case{12, 1}, Case{23.99, 1}, Case{24, 2}, Case{3 * 24 + 1, 4}, Case{20 * 24, 21}}) {
    SCOPED_TRACE(c.hoursAgo);
    FirstStartHoursAgo(c.hoursAgo);
    StoreSigned({});
    EXPECT_EQ(Show().signDays, c.days);
    ui().CloseWind("SignInView");
  }
}

TEST_F(SignIn, AnUnsetFirstStartCountsAsToday) {
  info().today = kStart;
  info().FirstLoginData(platform::DateTime::MinValue());
  StoreSigned({});
  SignInView& view = Show();
  EXPECT_EQ(view.signDays, 1);
  EXPECT_EQ(DaysShowing(view, "imgToday"), std::vector<int>{1});
}

TEST_F(SignIn, MissedDaysAreMadeUpInAnyOrderAndUnreachedOnesRefused) {
  FirstStartHoursAgo(3 * 24 + 2);
  StoreSigned({});
  SignInView& view = Show();
  EXPECT_EQ(DaysShowing(view, "imgToday"), (std::vector<int>{1, 2, 3, 4}));

  EXPECT_TRUE(TapDay(9));  // day 10 is not reached yet
  EXPECT_TRUE(Open("SignInView"));
  EXPECT_FALSE(Open("ObtainView"));
  EXPECT_EQ(info().SignNum(), 0);

  ASSERT_TRUE(Tap("SignInView", "btnGet"));  // the earliest signable day
  EXPECT_TRUE(Open("ObtainView"));
  EXPECT_EQ(StoredSigned(), std::vector<int>{0});
  ui().CloseWind("ObtainView");

  Show();
  ASSERT_TRUE(TapDay(2));
  EXPECT_EQ(StoredSigned(), (std::vector<int>{0, 2}));
  EXPECT_EQ(info().SignNum(), 2);
  ui().CloseWind("ObtainView");

  Show();
  EXPECT_EQ(DaysShowing(view, "imgMask"), (std::vector<int>{1, 3}));
  EXPECT_EQ(DaysShowing(view, "imgToday"), (std::vector<int>{2, 4}));
  ASSERT_TRUE(Tap("SignInView", "btnGet"));  // the make-up of day 2 comes first
  // The new index is appended rather than sorted in, so day 2, signed last, stands at the end.
  EXPECT_EQ(StoredSigned(), (std::vector<int>{0, 2, 1}));
}

TEST_F(SignIn, PastTheFifteenthDayWithAllSignedTheButtonOnlyGoesHome) {
  FirstStartHoursAgo(20 * 24);
  std::vector<int> all;
  for (int i = 0; i < 15; ++i)
    all.push_back(i);
  StoreSigned(all);
  SignInView& view = Show();
  EXPECT_TRUE(view.Btn("btnGet").Touchable());  // 15 stored, fewer than the 21 days reached
  EXPECT_EQ(info().canSigin(), 0);
  EXPECT_TRUE(DaysShowing(view, "imgToday").empty());

  ASSERT_TRUE(Tap("SignInView", "btnGet"));
  EXPECT_FALSE(Open("SignInView"));
  EXPECT_FALSE(Open("ObtainView"));
  EXPECT_EQ(MainStandIn::shows, 1);
  // SignNum counts signings made through the screen; the fifteen days written straight to the save
  // do not raise it.
  EXPECT_EQ(info().SignNum(), 0);
  EXPECT_EQ(StoredSigned().size(), 15u);
}

TEST_F(SignIn, ClosingShowsTheMainScreenAfresh) {
  FirstStartHoursAgo(0);
  StoreSigned({});
  ui().ShowWind("MainView");
  Show();
  ASSERT_TRUE(Tap("SignInView", "btnClose"));
  EXPECT_FALSE(Open("SignInView"));
  EXPECT_TRUE(Open("MainView"));
  EXPECT_EQ(MainStandIn::shows, 2);  // closed and shown again, so its red dots are redone
  EXPECT_EQ(info().SignNum(), 0);
}

}  // namespace
