// AdIds: every ad placement and analytics event id the screens send, in one place, so a
// renamed placement on the host side is one edit here. Click events come in pairs: the first
// id on every press, the second on the first press of the day (MyGameInfo::IsClick(clickId)).
#pragma once

namespace AdIds {

// Rewarded videos (AdControl::ShowRwAd).
inline constexpr const char* kHbyVideo = "hby_video";
inline constexpr const char* kSpcjVideo = "spcj_video";
inline constexpr const char* kKeyVideo = "key_video";
inline constexpr const char* kBoxFbVideo = "box_fb_video";
inline constexpr const char* kFhVideo = "fh_video";
inline constexpr const char* kGoldVideo = "gold_video";
inline constexpr const char* kJumpVideo = "jump_video";
inline constexpr const char* kSkinVideo = "skin_video";
inline constexpr const char* kHbVideo = "hb_video";
inline constexpr const char* kShopGoldVideo = "shop_gold_video";
inline constexpr const char* kShopSkinVideo = "shop_skin_video";
// Doubling an awarded red envelope, by its source kind 1..4.
inline constexpr const char* kHbDoubleVideo = "hb_double_video";
inline constexpr const char* kHbyDoubleVideo = "hby_double_video";
inline constexpr const char* kDailyDoubleVideo = "daily_double_video";
inline constexpr const char* kSpcjDoubleVideo = "spcj_double_video";
// The doubling video of an award of source kind 1..4; nullptr for any other kind.
constexpr const char* DoubleVideoOfKind(int kind) {
  switch (kind) {
    case 1:
      return kHbDoubleVideo;
    case 2:
      return kHbyDoubleVideo;
    case 3:
      return kDailyDoubleVideo;
    case 4:
      return kSpcjDoubleVideo;
    default:
      return nullptr;
  }
}

// Interstitials (AdControl::ShowIntAd).
inline constexpr const char* kLevelFail = "level_fail";
inline constexpr const char* kReturnHome = "return_home";
inline constexpr const char* kLevelWin = "level_win";
inline constexpr const char* kGameAwaken = "game_awaken";
inline constexpr const char* kExitGame = "exit_game";
inline constexpr const char* kDaily = "daily";
// Extra parameters (AdControl::GetAdIntExtraParams) use kLevelWin and kLevelFail.

// Message ad (AdControl::ShowMessageAd).
inline constexpr const char* kMessageAd = "msg";

// Analytics events sent alone.
inline constexpr const char* kFristEnterGameLoading = "FristEnterGameLoading";
inline constexpr const char* kShowGuideStep = "ShowGuideStep";
inline constexpr const char* kUnderclick = "underclick";

// Analytics events sent with a level number as decimal text.
inline constexpr const char* kLevelstart = "Levelstart";
inline constexpr const char* kLevelWinEvent = "level_win";
inline constexpr const char* kSkip = "skip";
inline constexpr const char* kKey = "key";
inline constexpr const char* kChallengeU = "Challenge_u";
inline constexpr const char* kChallengeScr = "Challenge_scr";
inline constexpr int kChallengeScrClickId = 4;

struct ClickEvent {
  const char* id;
  const char* firstOfDayId;
  int clickId;
};

inline constexpr ClickEvent kRedRainButton{"RBY_Click", "RBY_Click2", 1};
inline constexpr ClickEvent kSignInButton{"SignInRewardp", "SignInRewardu", 2};
inline constexpr ClickEvent kWithdrawButton{"MainPanel_TiXian", "MainPanel_TiXian2", 3};
inline constexpr ClickEvent kLuckyWheelButton{"drawp", "drawu", 4};
inline constexpr ClickEvent kPigButton{"redpigp", "redpigu", 5};
inline constexpr ClickEvent kMergePigs{"synthp", "synthu", 6};
inline constexpr ClickEvent kFreeSpin{"Turntable_AD", "Turntable_AD2", 7};
inline constexpr ClickEvent kVideoSpin{"Turntable_noAd", "Turntable_noAd2", 8};
inline constexpr ClickEvent kShopRandomUnlock{"random_U", "random_p", 1};
inline constexpr ClickEvent kShopVideoUnlock{"ad_appearanceu", "ad_appearancep", 2};

}  // namespace AdIds
