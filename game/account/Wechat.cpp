/*
 * Sends account operations and reports to the host by method name. An operation goes through
 * Request, which queues its callbacks with WeChat_AndroidHelps and then calls CallAndroidFunc;
 * there the call goes to the host or, in the editor, is answered on the spot with the text from
 * EditorAnswer. Reports skip Request and pass answered as false, so they never touch the queue.
 * The label maps serve only the log line of CountPairs and are filled on first use.
 */
#include "game/account/Wechat.h"

#include <exception>
#include <utility>

#include "game/account/WeChat_AndroidHelps.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Log.h"

using platform::Log;

// The texts follow what the readers of each answer expect. The "1" of wxTixian counts as a paid
// withdrawal, and the first count in the history text is 1, so WithdrawView stores 1 under "1" and
// shows the 0.3 option as used. A method not listed, such as CleanHbCoin, falls through to the
// last return.
std::string Wechat::EditorAnswer(const std::string& func) {
  if (func == "IsWXLogin") return "0";
  if (func == "wxLogin" || func == "GetWexinName_Url") {
    Log::Info(">>>>模拟:获取用户信息");
    return kEditorUserName;
  }
  if (func == "hbCoin") return "";
  if (func == "wxTixian") return "1";
  if (func == "wxTixianHistory") return "{ \"0.3\":1,\"0.5\":2,\"1.0\":2}";
  if (func == "weixinShare1") return "分享成功";
  return "";
}

void Wechat::Request(const char* func, native::HostArgs args, Callback complete, Callback onfaild) {
  WeChat_AndroidHelps* receiver = WeChat_AndroidHelps::Instance;
  if (receiver == nullptr) {
    // Without the receiver no answer could reach the caller: fail now, ask nothing.
    Log::Error(std::string("微信回调对象未创建，请求未发送:") + func);
    if (onfaild) onfaild("");
    return;
  }
  // Queued before the call, because in the editor the answer arrives inside CallAndroidFunc and
  // must find its callbacks waiting. From here on the receiver owns both callbacks, so a refusal
  // has to get the failure callback back from it.
  receiver->Expect(std::move(complete), std::move(onfaild));
  if (CallAndroidFunc(func, args, true)) return;
  // Refused: the request must not wait in line, or it would take the next request's answer.
  // No answer will come to hand the foreground back, so this failure does it.
  Log::Error(std::string("请求未被接受:") + func);
  MyGameInfo::isVedioing = false;
  if (auto failed = receiver->TakeNewest()) failed("");
}

// In the editor the result is true on each path, so a refusal can come only from the host.
bool Wechat::CallAndroidFunc(const char* func, const native::HostArgs& args, bool answered) {
  Log::Warning("提交申请");
  if (native::Host().Platform() != native::HostPlatform::Editor)
    return native::Host().Call(func, args);
  // Reports wait for no answer; answering one would complete some other request.
  if (!answered) return true;
  WeChat_AndroidHelps* receiver = WeChat_AndroidHelps::Instance;
  if (receiver == nullptr || receiver->PendingCount() == 0) return true;
  // The editor answers only requests whose first argument, if any, is a number.
  if (!args.empty() && !std::holds_alternative<std::int32_t>(args.front())) return true;
  // The callback runs inside this block. If it throws, its request has already left the queue, so
  // the function still returns true; a false would make Request call TakeNewest and remove some
  // other request, or find none.
  try {
    const std::string answer = EditorAnswer(func);
    Log::Info(std::string("模拟回调:") + func + ":" + answer);
    receiver->OnCompleteCallback(answer);
  } catch (const std::exception& e) {
    Log::Warning(std::string("模拟回调出错:") + e.what());
  } catch (...) {
    Log::Warning("模拟回调出错");
  }
  return true;
}

void Wechat::CleanServerCoinData(Callback complete, Callback onfaild) {
  Request("CleanHbCoin", {}, std::move(complete), std::move(onfaild));
}

void Wechat::IsLogin(Callback complete, Callback onfaild) {
  Request("IsWXLogin", {}, std::move(complete), std::move(onfaild));
}

void Wechat::Login(Callback complete, Callback onfaild) {
  Request("wxLogin", {}, std::move(complete), std::move(onfaild));
}

void Wechat::GetUserData(Callback complete, Callback onfaild) {
  Request("GetWexinName_Url", {}, std::move(complete), std::move(onfaild));
}

// Both numbers go as int32 values, and the first one is what lets the request pass the editor's
// check for a numeric first argument. Turned into text, it would stay unanswered there.
void Wechat::PushCoins(int coin, int maxLv, Callback complete, Callback onfaild) {
  Request("hbCoin", {std::int32_t{coin}, std::int32_t{maxLv}}, std::move(complete),
          std::move(onfaild));
}

// The amount is passed on as given; whether the player may withdraw it is for the caller to check,
// as WithdrawView does with the level condition.
void Wechat::Withdraw(int coin, Callback complete, Callback onfaild) {
  Request("wxTixian", {std::int32_t{coin}}, std::move(complete), std::move(onfaild));
}

void Wechat::WithdrawHistory(Callback complete, Callback onfaild) {
  Request("wxTixianHistory", {}, std::move(complete), std::move(onfaild));
}

void Wechat::Share(Callback complete, Callback onfaild) {
  Request("weixinShare1", {}, std::move(complete), std::move(onfaild));
}

// Like the other reports, this ignores the result of the call, so a refused report is dropped
// without a retry.
void Wechat::CountLogic() {
  CallAndroidFunc("TiXian_Login", {}, false);
}

void Wechat::CountEvent(const std::string& eventID, const std::string& key,
                        const std::string& value) {
  CallAndroidFunc("TiXian_CountEvent", {eventID, key, value}, false);
}

// The longer forms lay their keys and values out flat and pass the number of pairs, not of
// strings: four strings make a count of 2. A count too high would make CountPairs read past the
// end of the array.
void Wechat::CountEvent(const std::string& eventID, const std::string& key1,
                        const std::string& value1, const std::string& key2,
                        const std::string& value2) {
  const std::string pairs[] = {key1, value1, key2, value2};
  CountPairs(eventID, pairs, 2);
}

void Wechat::CountEvent(const std::string& eventID, const std::string& key1,
                        const std::string& value1, const std::string& key2,
                        const std::string& value2, const std::string& key3,
                        const std::string& value3) {
  const std::string pairs[] = {key1, value1, key2, value2, key3, value3};
  CountPairs(eventID, pairs, 3);
}

void Wechat::CountEvent(const std::string& eventID, const std::string& key1,
                        const std::string& value1, const std::string& key2,
                        const std::string& value2, const std::string& key3,
                        const std::string& value3, const std::string& key4,
                        const std::string& value4) {
  const std::string pairs[] = {key1, value1, key2, value2, key3, value3, key4, value4};
  CountPairs(eventID, pairs, 4);
}

// The host gets the raw event and keys, with the event first, so 2 pairs make 5 arguments; the
// labels go only into the log line. Event "synup" with key "expand1" and value "12" logs "汽车合成升级"
// and, on the next line, "用户等级:12". A key without a label still reaches the host unchanged.
void Wechat::CountPairs(const std::string& eventID, const std::string* pairs, int count) {
  std::string line = "上传数据:eventid:" + GetKeyName(eventID);
  native::HostArgs args{eventID};
  for (int i = 0; i < count; ++i) {
    const std::string& key = pairs[2 * i];
    const std::string& value = pairs[2 * i + 1];
    line += "\n" + GetInfo(key) + ":" + value;
    args.emplace_back(key);
    args.emplace_back(value);
  }
  Log::Error(line);
  CallAndroidFunc("TiXian_CountEvent", args, false);
}

// The level number is sent as text, so all three arguments are strings.
void Wechat::CountLevel(int levelID, const std::string& type, const std::string& completeTime) {
  CallAndroidFunc("TiXian_LevelInfo", {std::to_string(levelID), type, completeTime}, false);
}

void Wechat::BuildLabels() {
  // Only mDic is tested, so the two maps must be filled together: an entry put into mDic elsewhere
  // beforehand would leave mDic2 empty for good.
  if (!mDic.empty()) return;
  mDic = {{"expand1", "用户等级"},     {"expand2", "产出数量"}, {"expand3", "汽车最高等级"},
          {"expand4", "等级宝箱产出"}, {"expand5", "任务id"},   {"expand6", "最高车辆等级"}};
  mDic2 = {{"packrain", "红包雨产出"},
           {"packraindoub", "红包雨视频翻倍产出"},
           {"synup", "汽车合成升级"},
           {"syndoub", "汽车合成双倍奖励"},
           {"signpack", "福利签到产出"},
           {"signpackdoub", "福利签到双倍产出"},
           {"line", "福利在线产出"},
           {"linedoub", "福利在线双倍产出"},
           {"inve", "投资产出"},
           {"ballnoon", "热气球产出"},
           {"ballnoondoub", "热气球翻倍产出"},
           {"levelbox", "等级宝箱产出"},
           {"levelboxdoub", "等级宝箱翻倍产出"},
           {"seniorcar", "高级新车合成奖励"},
           {"gppack", "金猪获得红包产出"},
           {"carup", "汽车位产出红包币"},
           {"asspack", "助理产出"},
           {"luckturn", "幸运转盘产出"},
           {"luckturndoub", "幸运转盘翻倍产出"},
           {"task", "任务产出"},
           {"taskdoub", "任务翻倍产出"},
           {"other", "其他"}};
}

// Uses find rather than the index operator, which would insert an empty entry for each unknown
// key. "expand7" and "expand8" have no label and give an empty text.
std::string Wechat::GetInfo(const std::string& key) {
  BuildLabels();
  const auto it = mDic.find(key);
  return it == mDic.end() ? std::string() : it->second;
}

std::string Wechat::GetKeyName(const std::string& key) {
  BuildLabels();
  const auto it = mDic2.find(key);
  return it == mDic2.end() ? std::string() : it->second;
}
