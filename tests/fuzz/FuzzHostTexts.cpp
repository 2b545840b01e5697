// Texts from the host and the saved account: the stored user info (0), the withdrawal history
// answer (1) and the coin answer (2), chosen by the first byte.
#include "game/account/WeChatContral.h"
#include "game/account/WithdrawView.h"
#include "game/state/ConfigTables.h"
#include "game/state/MyGameInfo.h"
#include "platform/base/Text.h"
#include "platform/store/SaveFile.h"
#include "tests/fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    ConfigTables::SetDefaultDirectory(std::filesystem::path(RG_ASSETS_DIR) / "Tables");
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  fuzz::QuietLog();
  const std::string text(fuzz::Text(data + 1, size - 1));
  switch (data[0] % 3) {
    case 0:
      WeChatContral::UserData::FromJson(text);
      break;
    case 1:
      store::SaveFile::SetDefault(store::SaveFile::OpenInMemory());
      WithdrawView::StoreHistory(text);
      break;
    default:
      if (const auto coins = platform::ParseInt(text))
        (void)(static_cast<float>(*coins) / static_cast<float>(WeChatContral::kCoinsPerYuan));
      break;
  }
  return 0;
}
