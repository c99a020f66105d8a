#include "app/ad_commands.h"

#include "app/automation.h"
#include "services/house_ads.h"

namespace pimbo::app {

using services::HouseAds;

void addAdCommands(ScriptRunner& runner, HouseAds& ads) {
    runner.addCommand(
        "ads",
        [&ads](const std::vector<std::string>& args) -> std::string {
            const std::string usage = "ads needs one of fill, nofill, random, close, watch";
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

}  // namespace pimbo::app
