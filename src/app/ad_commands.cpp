#include "app/ad_commands.h"

#include "app/automation.h"
#include "platform/web_client.h"
#include "services/house_ads.h"
#include "services/rating_dialog.h"

namespace pimbo::app {

using services::HouseAds;

void addAdCommands(ScriptRunner& runner, HouseAds& ads) {
    runner.addCommand(
        "ads",
        [&ads](const std::vector<std::string>& args) -> std::string {
            const std::string usage = "ads needs one of fill, nofill, random, close, watch";
            // Exactly one word is accepted: "ads fill now" gets the usage line and leaves the fill
            // mode alone.
            if (args.size() != 1) return usage;
            const std::string& what = args[0];
            if (what == "fill") ads.setFill(HouseAds::Fill::Always);
            else if (what == "nofill") ads.setFill(HouseAds::Fill::Never);
            else if (what == "random") ads.setFill(HouseAds::Fill::Random);
            else if (what == "close") ads.closeNextShown();
            else if (what == "watch") ads.watchNextShown();
            else return usage;
            return {};
        },
        /*beforeScene=*/true);
}

void addReviewCommands(ScriptRunner& runner, services::RatingDialog& review) {
    runner.addCommand(
        "review",
        [&review](const std::vector<std::string>& args) -> std::string {
            // The setter speaks of refusing, so the sense is turned round: "ok" passes false and
            // "error" passes true.
            if (args.size() == 1 && args[0] == "ok") review.setRefuseRequests(false);
            else if (args.size() == 1 && args[0] == "error") review.setRefuseRequests(true);
            else return "review needs one of ok, error";
            return {};
        },
        /*beforeScene=*/true);
}

void addNetCommands(ScriptRunner& runner, platform::NetworkWebClient& web) {
    using Mode = platform::NetworkWebClient::Mode;
    runner.addCommand(
        "net",
        [&web](const std::vector<std::string>& args) -> std::string {
            const std::string usage = "net needs one of ok, fail, hang, real";
            if (args.size() != 1) return usage;
            const std::string& what = args[0];
            if (what == "ok") web.setMode(Mode::Succeed);
            else if (what == "fail") web.setMode(Mode::Fail);
            else if (what == "hang") web.setMode(Mode::Hang);
            else if (what == "real") web.setMode(Mode::Network);
            else return usage;
            return {};
        },
        /*beforeScene=*/true);
}

}  // namespace pimbo::app
