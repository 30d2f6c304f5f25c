// The app started as main() starts it, with the desktop's services: links of the daily lesson,
// the notice panel, the help list and help pages reach the desktop's opener program (a stand-in
// first on the PATH) as one exact argument each; the store's update page, which no desktop program
// opens, says so; the ranking page comes from a loopback server and walks its history; the
// network activity indicator follows the requests.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/DesktopServices.h"
#include "learn/EveryDayViewController.h"
#include "learn/ReViewController.h"
#include "online/CheckVersion.h"
#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/RunLoop.h"
#include "platform/view/Label.h"
#include "platform/view/NavigationController.h"
#include "platform/view/TableView.h"
#include "platform/view/TableViewCell.h"
#include "settings/HelpViewController.h"
#include "settings/HtmlViewController.h"
#include "settings/SetViewController.h"
#include "stats/StatisticsListController.h"
#include "stats/TopViewController.h"
#include "tests/app/AppFixture.h"
#include "tests/support/FakeUrlOpener.h"
#include "tests/support/Patience.h"
#include "tests/support/TempHome.h"

namespace apptest {
namespace {

using testsupport::ServerReply;
using testsupport::ServerRequest;

enum Tab { kReviewTab = 0, kStatisticsTab = 2, kSettingsTab = 3 };

// A page whose one link covers the whole web view, so that a tap anywhere on it follows the link.
std::string pageLinkingTo(const std::string& text, const std::string& href) {
  return "<html><body style='margin:0'><a href='" + href +
         "' style='display:block;height:2000px'>" + text + "</a></body></html>";
}

ServerReply html(const std::string& page) {
  ServerReply reply;
  reply.body = page;
  return reply.header("Content-Type", "text/html; charset=utf-8");
}

class DesktopWiring : public AppTest {
 protected:
  // The shipped resources (help pages, texts, pictures) around the fixture's study database.
  void SetUp() override {
    AppTest::SetUp();
    const std::string fixture = plat::Bundle::main().path();
    plat::Bundle::setMainPath("");
    const std::filesystem::path shipped = plat::Bundle::main().path();
    bundle_ = testsupport::makeTempDir("vocab-desktop-bundle");
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
      const std::string name = entry.path().filename().string();
      const bool ours = name == "learn.db" || name == "info.strings";
      if (name == "help") continue;
      std::filesystem::create_symlink(ours ? fixture + "/" + name : entry.path().string(),
                                      bundle_ + "/" + name);
    }
    // The help pages, and an empty page that stands for the web address it is named after.
    std::filesystem::create_directory(bundle_ + "/help");
    for (const auto& entry : std::filesystem::directory_iterator(shipped / "help")) {
      std::filesystem::create_symlink(entry.path(),
                                      bundle_ + "/help/" + entry.path().filename().string());
    }
    plat::files::writeFileAtomically(bundle_ + "/help/www.vocab.example.org", "");
    plat::Bundle::setMainPath(bundle_);
  }
  // As main() does before the window host launches the app.
  void beforeLaunch() override { DesktopServices::install(); }
  void TearDown() override {
    ::unsetenv("VOCAB_MAKER_SITE");
    DesktopServices::uninstall();
    AppTest::TearDown();
    std::filesystem::remove_all(bundle_);
  }

  plat::NavigationController* tab(Tab index) {
    app_->tabBarController()->setSelectedIndex(index);
    host_->runUntilIdle();
    return dynamic_cast<plat::NavigationController*>(
        app_->tabBarController()->viewControllers()[size_t(index)].get());
  }
  template <class Screen>
  Screen* top(plat::NavigationController* nav) {
    return dynamic_cast<Screen*>(nav->topViewController());
  }
  // Lets real sockets and programs work, the virtual clock standing.
  bool waitFor(const std::function<bool()>& done) {
    const bool ok = plat::RunLoop::main().runUntil(done, testsupport::kPatience);
    host_->runUntilIdle();
    return ok;
  }
  bool loaded(plat::WebView& web) {
    return waitFor([&] { return !web.isLoading(); });
  }

  std::string bundle_;
};

TEST_F(DesktopWiring, EveryLinkReachesTheDesktopsOpenerAsOneExactArgument) {
  testsupport::FakeUrlOpener opener;
  // A signed-in learner: neither the account nor the password digest may reach the browser.
  const std::string digest = "0cc175b9c0f1b6a831c399e269772661";
  db_->UpdatePersonalValue("nPopularizeId", "7");
  db_->UpdatePersonalValue("account", "learner7");
  db_->UpdatePersonalValue("password", digest);
  const std::string site = "http://127.0.0.1:9/site";
  ::setenv("VOCAB_MAKER_SITE", site.c_str(), 1);
  db_->UpdatePersonalValue("sNewsTitle", "通知");
  db_->UpdatePersonalValue("sNewsContent", pageLinkingTo("活动", "http://127.0.0.1:9/notice"));
  launch();
  const std::string base = server_->url("");
  std::vector<std::string> expected;

  // A link of the notice panel on the idle review screen.
  plat::View* notice = host_->find([](plat::View& view) {
    auto* web = dynamic_cast<plat::WebView*>(&view);
    return web && web->displayedText() == "活动";
  });
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(host_->tap(notice));
  host_->runUntilIdle();
  expected.push_back("http://127.0.0.1:9/notice");

  // The daily lesson's first link.
  plat::NavigationController* review = tab(kReviewTab);
  top<ReViewController>(review)->extract_words();
  host_->advance(1);
  auto* lesson = top<EveryDayViewController>(review);
  ASSERT_NE(lesson, nullptr);
  plat::Button* first = lesson->linkBtn(1);
  lesson->scrollView()->scrollRectToVisible(first->frame(), false);
  host_->runUntilIdle();
  ASSERT_TRUE(host_->tap(first));
  expected.push_back(base);
  ASSERT_TRUE(waitFor([&] { return opener.calls().size() == expected.size(); }));
  review->popViewController(false);
  host_->runUntilIdle();

  // The help list's last row, and an outside link of a help page.
  plat::NavigationController* settings = tab(kSettingsTab);
  top<SetViewController>(settings)->showHelpView();
  host_->advance(1);  // the list slides in
  auto* help = top<HelpViewController>(settings);
  ASSERT_NE(help, nullptr);
  // The web-site row opens the address it shows; with no site configured, the server base.
  const plat::IndexPath siteRow{0, int(help->cellArray().size()) - 1};
  plat::TableViewCell* siteCell = help->tableView()->cellForRow(siteRow);
  ASSERT_NE(siteCell, nullptr);
  std::string shown;
  for (const auto& view : siteCell->contentView().subviews()) {
    auto* label = dynamic_cast<plat::Label*>(view.get());
    if (label && label != &siteCell->textLabel()) shown += label->text();
  }
  EXPECT_EQ(shown, site);
  ASSERT_TRUE(host_->tap(siteCell));
  host_->runUntilIdle();
  expected.push_back(site);
  ::unsetenv("VOCAB_MAKER_SITE");
  ASSERT_TRUE(host_->tap(help->tableView()->cellForRow(siteRow)));
  host_->runUntilIdle();
  expected.push_back(base);
  ASSERT_TRUE(host_->tap(help->tableView()->cellForRow({0, 1})));
  host_->advance(1);  // the page slides in
  auto* page = top<HtmlViewController>(settings);
  ASSERT_NE(page, nullptr);
  page->addHtml(pageLinkingTo("网站", "https://127.0.0.1:9/help?page=2&from=app"));
  ASSERT_TRUE(loaded(page->webView()));
  ASSERT_TRUE(host_->tap(&page->webView()));
  host_->runUntilIdle();
  EXPECT_EQ(top<HtmlViewController>(settings), page) << "the page stays";
  expected.push_back("https://127.0.0.1:9/help?page=2&from=app");

  // An empty page file opens its name outside, each time its screen comes into view.
  auto empty = std::make_shared<HtmlViewController>();
  empty->setNavName("网站");
  empty->setHtmlName("www.vocab.example.org");
  settings->pushViewController(empty, false);
  host_->runUntilIdle();
  expected.push_back("http://www.vocab.example.org");
  ASSERT_TRUE(waitFor([&] { return opener.calls().size() == expected.size(); }));

  // Every call carried exactly one argument, the address itself, and none came twice. The
  // openers are processes of their own: on a busy machine two started close together may write
  // their lines in either order.
  plat::RunLoop::main().runUntil([] { return false; }, 0.3);
  auto calls = opener.calls();
  std::vector<std::vector<std::string>> wanted;
  for (const std::string& address : expected) wanted.push_back({address});
  std::sort(calls.begin(), calls.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(calls, wanted);
  for (const auto& call : calls) {
    EXPECT_EQ(call.front().find(digest), std::string::npos) << call.front();
    EXPECT_EQ(call.front().find("pw="), std::string::npos) << call.front();
  }
  EXPECT_EQ(host_->findContainingText("打开"), nullptr) << "no failure was reported";
}

TEST_F(DesktopWiring, TheStoresUpdatePageSaysWhyItCannotOpen) {
  testsupport::FakeUrlOpener opener;
  server_->setHandler([](const ServerRequest& request) {
    if (request.path().ends_with("/lookup"))
      return ServerReply::text(R"({"results":[{"version":"99.0","releaseNotes":"新版本"}]})");
    return ServerReply::text("{}", 404);
  });
  launch();
  CheckVersion check;
  check.CheckVersion_setting();
  ASSERT_TRUE(waitFor([&] { return host_->visibleAlert() != nullptr; }));
  ASSERT_TRUE(host_->pressAlertButton(1));
  host_->advance(1);  // the message has faded in
  EXPECT_NE(host_->findContainingText("itms-apps://"), nullptr)
      << "the learner reads that this address does not open here";
  host_->writeScreen("desktop_update_page_refused.png");
  plat::RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(opener.calls().empty());
}

TEST_F(DesktopWiring, ALinkInTheLessonsPrizeNoticeReachesTheDesktopsOpener) {
  testsupport::FakeUrlOpener opener;
  server_->setHandler([](const ServerRequest& request) {
    if (!request.path().ends_with("/daily_lesson.php")) return ServerReply::text("{}", 404);
    return ServerReply::text(
        R"({"result":1,"sentence":"Practice makes perfect.","translate":"熟能生巧。",)"
        R"("lucky_words":"practice","time":1369051200,"lottery":"<a href='http://127.0.0.1:9/)"
        R"(prize?day=0' style='display:block;height:400px'>获奖名单</a>"})");
  });
  launch();
  plat::NavigationController* review = tab(kReviewTab);
  top<ReViewController>(review)->extract_words();
  host_->advance(1);
  auto* lesson = top<EveryDayViewController>(review);
  ASSERT_NE(lesson, nullptr);
  ASSERT_TRUE(waitFor([&] { return !lesson->isLoadNewInfo(); }));
  plat::WebView* notice = lesson->awardWebView();
  ASSERT_NE(notice->displayedText().find("获奖名单"), std::string::npos);
  lesson->scrollView()->scrollRectToVisible(notice->superview()->frame(), false);
  host_->runUntilIdle();
  ASSERT_TRUE(host_->tap(notice));
  ASSERT_TRUE(waitFor([&] { return !opener.calls().empty(); }));
  EXPECT_EQ(opener.calls(),
            std::vector<std::vector<std::string>>{{"http://127.0.0.1:9/prize?day=0"}});
  EXPECT_EQ(top<EveryDayViewController>(review), lesson) << "the lesson stays";
}

TEST(DesktopFailureMessage, ShowsWhereTheAddressLeadsButNoSecretItCarries) {
  const std::string digest = "0cc175b9c0f1b6a831c399e269772661";
  const std::string signedIn = DesktopServices::failureMessage(
      "http://127.0.0.1:9/site?type=login&id=7&pw=" + digest, plat::URLOpenFailure::ProgramFailed);
  EXPECT_NE(signedIn.find("http://127.0.0.1:9/site"), std::string::npos) << signedIn;
  EXPECT_EQ(signedIn.find(digest), std::string::npos) << signedIn;
  const std::string login = DesktopServices::failureMessage("https://tom:secret@127.0.0.1/a#b",
                                                            plat::URLOpenFailure::NoProgram);
  EXPECT_NE(login.find("https://127.0.0.1/a"), std::string::npos) << login;
  EXPECT_EQ(login.find("secret"), std::string::npos) << login;
  const std::string mail = DesktopServices::failureMessage(
      "mailto:help@example.org?body=" + digest, plat::URLOpenFailure::UnsupportedAddress);
  EXPECT_NE(mail.find("mailto:help@example.org"), std::string::npos) << mail;
  EXPECT_EQ(mail.find(digest), std::string::npos) << mail;
}

TEST_F(DesktopWiring, TheRankingPageLoadsFromTheServerAndWalksItsHistory) {
  std::mutex lock;
  std::condition_variable released;
  bool holdTop = true;
  server_->setHandler([&](const ServerRequest& request) {
    if (request.path() == "/top") {
      std::unique_lock<std::mutex> held(lock);
      released.wait_for(held, std::chrono::duration<double>(testsupport::kPatience),
                        [&] { return !holdTop; });
      return html(pageLinkingTo("排行第一页", "next"));
    }
    if (request.path() == "/next") return html("<p>排行第二页</p>");
    return ServerReply::text("{}", 404);
  });
  db_->UpdatePersonalValue("sShowTopView", server_->url("/top"));
  launch();
  plat::Application& app = plat::Application::shared();

  plat::NavigationController* statistics = tab(kStatisticsTab);
  top<StatisticsListController>(statistics)->loginTopView();
  host_->runUntilIdle();
  auto* ranking = top<TopViewController>(statistics);
  ASSERT_NE(ranking, nullptr);
  // While the server holds the page, the screens go on and the indicator turns.
  EXPECT_TRUE(ranking->webView()->isLoading());
  EXPECT_TRUE(waitFor([&] { return app.isNetworkActivityIndicatorVisible(); }));
  {
    std::lock_guard<std::mutex> held(lock);
    holdTop = false;
  }
  released.notify_all();
  ASSERT_TRUE(loaded(*ranking->webView()));
  EXPECT_EQ(ranking->webView()->displayedText(), "排行第一页");
  EXPECT_FALSE(ranking->backBtn()->isEnabled());
  EXPECT_FALSE(ranking->upBtn()->isEnabled());
  // Gone half a second after the last request ended.
  EXPECT_TRUE(app.isNetworkActivityIndicatorVisible());
  host_->advance(0.5);
  EXPECT_FALSE(app.isNetworkActivityIndicatorVisible());

  ASSERT_TRUE(host_->tap(ranking->webView()));
  ASSERT_TRUE(waitFor([&] { return ranking->webView()->displayedText() == "排行第二页"; }));
  EXPECT_EQ(ranking->webView()->currentURL(), server_->url("/next"));
  EXPECT_TRUE(ranking->backBtn()->isEnabled());
  EXPECT_FALSE(ranking->upBtn()->isEnabled());
  host_->writeScreen("desktop_ranking_page.png");

  ASSERT_TRUE(host_->tap(ranking->backBtn()));
  ASSERT_TRUE(waitFor([&] { return ranking->webView()->displayedText() == "排行第一页"; }));
  EXPECT_FALSE(ranking->backBtn()->isEnabled());
  EXPECT_TRUE(ranking->upBtn()->isEnabled());
}

}  // namespace
}  // namespace apptest
