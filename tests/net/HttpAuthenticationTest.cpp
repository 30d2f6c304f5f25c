#include <atomic>
#include <map>
#include <mutex>
#include <regex>

#include "tests/net/NetTestSupport.h"
#include "tests/support/Patience.h"
#include "tests/support/TempDeviceStore.h"

using namespace nettest;
using plat::http::Authentication;

namespace {

// The auth-params of a Digest or Basic field value, quotes removed.
std::map<std::string, std::string> params(const std::string& value) {
  static const std::regex param(R"re((\w+)=(?:"([^"]*)"|([^,\s]*)))re");
  std::map<std::string, std::string> out;
  for (std::sregex_iterator it(value.begin(), value.end(), param), end; it != end; ++it)
    out[(*it)[1]] = (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
  return out;
}

// A Digest server (SHA-256, qop auth) with one account. A nonce that worked is
// declared stale after its first use when `staleOnce` is set.
struct DigestServer {
  std::string realm = "words", user = "lin", password = "right";
  bool staleOnce = false;
  std::atomic<int> nonces{0};
  std::mutex mutex;
  std::map<std::string, bool> used;

  ServerReply challenge(bool stale) {
    const std::string nonce = "n" + std::to_string(++nonces);
    return ServerReply::text("login", 401)
        .header("WWW-Authenticate", "Basic realm=\"" + realm + "\", Digest realm=\"" + realm +
                                        "\", qop=\"auth,auth-int\", algorithm=SHA-256, nonce=\"" +
                                        nonce + "\", opaque=\"op\"" +
                                        (stale ? ", stale=true" : ""));
  }
  ServerReply handle(const ServerRequest& r) {
    const std::string field = r.header("Authorization");
    if (field.rfind("Digest ", 0) != 0) return challenge(false);
    auto p = params(field);
    const std::string expected =
        Authentication::digestResponse("SHA-256", p["username"], realm, password, r.method,
                                       p["uri"], p["nonce"], p["nc"], p["cnonce"], p["qop"]);
    if (p["response"] != expected || p["username"] != user || p["opaque"] != "op" ||
        p["uri"] != r.target)
      return challenge(false);
    std::lock_guard<std::mutex> lock(mutex);
    if (staleOnce && used[p["nonce"]]) {
      staleOnce = false;
      return challenge(true);
    }
    used[p["nonce"]] = true;
    return ServerReply::text("welcome " + r.target);
  }
};

// Answers the delegate question with the credentials it was given, or cancels.
class Asker : public Recorder {
 public:
  bool respondsTo(HttpDelegateCallback callback) const override {
    return callback == HttpDelegateCallback::AuthenticationNeeded ||
           callback == HttpDelegateCallback::ProxyAuthenticationNeeded;
  }
  void authenticationNeededForRequest(HttpRequest& request) override {
    ++asked;
    if (keepsQuestion) return;
    if (answer.empty()) return request.cancelAuthentication();
    request.setUsername("lin");
    request.setPassword(answer);
    request.retryUsingSuppliedCredentials();
  }
  void proxyAuthenticationNeededForRequest(HttpRequest& request) override {
    ++asked;
    request.setProxyUsername("proxy");
    request.setProxyPassword(answer);
    request.retryUsingSuppliedCredentials();
  }
  std::string answer;
  bool keepsQuestion = false;  // neither answers nor cancels
  int asked = 0;
};

class HttpAuthenticationTest : public LoginTest {};

TEST_F(HttpAuthenticationTest, DigestRightAndWrongPasswordAndStaleNonce) {
  DigestServer digest;
  digest.staleOnce = true;
  LoopbackHttpServer server([&](const ServerRequest& r) { return digest.handle(r); });

  Exchange wrong(server.url("/a"));
  wrong->setUsername("lin");
  wrong->setPassword("wrong");
  ASSERT_EQ(wrong.run().failureCode(), kHttpAuthenticationFailure);
  EXPECT_EQ(server.requestCount(), 2);  // refused once, not offered again
  EXPECT_TRUE(HttpRequest::sessionCredentialsStore().empty());

  Exchange accepted(server.url("/a?x=1"));
  accepted->setUsername("lin");
  accepted->setPassword("right");
  ASSERT_EQ(accepted.run().finished, 1);
  EXPECT_EQ(text(accepted->responseData()), "welcome /a?x=1");
  EXPECT_EQ(accepted->authenticationScheme(), "Digest");  // preferred over Basic
  EXPECT_EQ(accepted->authenticationRealm(), "words");

  // The session store answers the next request at once; the server then calls the nonce stale,
  // and the same credentials go again with the new nonce without anyone being asked.
  const int before = server.requestCount();
  ASSERT_EQ(Exchange(server.url("/b")).run().finished, 1);
  EXPECT_EQ(server.requestCount() - before, 2);
  EXPECT_NE(server.lastRequest().header("Authorization").find("nonce=\"n4\""), std::string::npos);
}

TEST_F(HttpAuthenticationTest, BasicCredentialsAreSearchedInOrder) {
  testsupport::TempDeviceStore device;
  LoopbackHttpServer server([](const ServerRequest& r) {
    if (r.header("Authorization") == Authentication::basicValue("lin", "pw"))
      return ServerReply::text("ok");
    return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"r\"");
  });
  const std::string withUser = "http://lin:pw@127.0.0.1:" + std::to_string(server.port()) + "/url";

  // The URL's own user and password come before the request's.
  Exchange fromUrl(withUser);
  fromUrl->setUsername("lin");
  fromUrl->setPassword("other");
  fromUrl->setUseSessionPersistence(false);
  EXPECT_EQ(fromUrl.run().finished, 1);

  // When the server refuses the URL's password, the owner's answer goes instead, asked once.
  ExchangeWith<Asker> answered("http://lin:typo@127.0.0.1:" + std::to_string(server.port()) + "/a");
  answered.answer = "pw";
  answered->setUseSessionPersistence(false);
  EXPECT_EQ(answered.run().finished, 1);
  EXPECT_EQ(answered.asked, 1);

  // A user without a password has found no credentials: the delegate is asked for them.
  ExchangeWith<Asker> userOnly(server.url("/u"));
  userOnly.answer = "pw";
  userOnly->setUsername("lin");
  EXPECT_EQ(userOnly.run().finished, 1);
  EXPECT_EQ(userOnly.asked, 1);
  // Nobody to ask: "Authentication needed".
  Exchange alone(server.url("/u"));
  alone->setUsername("lin");
  alone->setUseSessionPersistence(false);
  EXPECT_EQ(alone.run().failureCode(), kHttpAuthenticationFailure);

  // The keychain answers when asked to; it keeps what worked for the next run.
  HttpRequest::saveCredentials_forHost({"lin", "pw", ""}, "127.0.0.1", server.port(), "http", "r");
  Exchange fromKeychain(server.url("/k"));
  fromKeychain->setUseKeychainPersistence(true);
  EXPECT_EQ(fromKeychain.run().finished, 1);
  HttpRequest::removeCredentialsForHost("127.0.0.1", server.port(), "http", "r");
  EXPECT_FALSE(HttpRequest::savedCredentialsForHost("127.0.0.1", server.port(), "http", "r"));
}

TEST_F(HttpAuthenticationTest, ARealmChangeAsksTheDelegateWhichCanCancel) {
  LoopbackHttpServer server([](const ServerRequest& r) {
    const std::string realm = r.path() == "/a" ? "A" : "B";
    const std::string password = realm == "A" ? "pa" : "pb";
    if (r.header("Authorization") == Authentication::basicValue("lin", password))
      return ServerReply::text("in " + realm);
    return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"" + realm + "\"");
  });
  Exchange a(server.url("/a"));
  a->setUsername("lin");
  a->setPassword("pa");
  ASSERT_EQ(a.run().finished, 1);

  // Realm A's credentials go first to /b and are turned down there; they stay for realm A, and
  // the delegate is asked for realm B.
  ExchangeWith<Asker> b(server.url("/b"));
  b.answer = "pb";
  ASSERT_EQ(b.run().finished, 1);
  EXPECT_EQ(b.asked, 1);
  EXPECT_EQ(text(b->responseData()), "in B");
  EXPECT_EQ(HttpRequest::sessionCredentialsStore().size(), 2u);

  HttpRequest::clearSessionCredentials();
  ExchangeWith<Asker> cancelling(server.url("/b"));
  EXPECT_EQ(cancelling.run().failureCode(), kHttpAuthenticationFailure);
  EXPECT_EQ(cancelling.asked, 1);
}

TEST_F(HttpAuthenticationTest, AServerThatNeverSettlesEndsTheLoginInsteadOfALoop) {
  // Every try is called stale, or answered with a realm of its own.
  std::atomic<int> challenges{0};
  LoopbackHttpServer server([&](const ServerRequest& r) {
    const std::string n = std::to_string(++challenges);
    const bool sent = r.hasHeader("Authorization");
    if (r.path() == "/stale") {
      return ServerReply::text("no", 401).header(
          "WWW-Authenticate",
          "Digest realm=\"w\", nonce=\"n" + n + "\"" + (sent ? ", stale=true" : ""));
    }
    return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"r" + n + "\"");
  });
  for (const char* path : {"/stale", "/realms"}) {
    SCOPED_TRACE(path);
    const int before = server.requestCount();
    Exchange get(server.url(path));
    get->setUsername("lin");
    get->setPassword("pw");
    EXPECT_EQ(get.run().failureCode(), kHttpAuthenticationFailure);
    EXPECT_LE(server.requestCount() - before, 10);
  }
  // An owner who answers starts a new round of tries.
  ExchangeWith<Asker> asked(server.url("/realms"));
  asked.answer = "pw";
  EXPECT_EQ(asked.run().failureCode(), kHttpAuthenticationFailure);
  EXPECT_EQ(asked.asked, 1);
}

TEST_F(HttpAuthenticationTest, ARequestsOwnPasswordStaysWithItsServerAfterARedirect) {
  // Another origin (another port): it echoes what it got, or asks for a login first.
  LoopbackHttpServer elsewhere([](const ServerRequest& r) {
    if (r.path() == "/ask" && !r.hasHeader("Authorization"))
      return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"there\"");
    return ServerReply::text("auth=" + r.header("Authorization"));
  });
  LoopbackHttpServer home([&](const ServerRequest& r) {
    if (!r.hasHeader("Authorization"))
      return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"home\"");
    return ServerReply::redirect(302, elsewhere.url(r.path()));
  });
  // Not sent along before a challenge, nor given to the other server's challenge.
  Exchange echoed(home.url("/echo"));
  echoed->setUsername("lin");
  echoed->setPassword("secret");
  EXPECT_EQ(echoed.run()->responseString(), "auth=");
  Exchange asked(home.url("/ask"));
  asked->setUsername("lin");
  asked->setPassword("secret");
  EXPECT_EQ(asked.run().failureCode(), kHttpAuthenticationFailure);
  // What the owner answers when the other server asks goes there.
  ExchangeWith<Asker> answered(home.url("/ask"));
  answered->setUsername("lin");
  answered->setPassword("secret");
  answered.answer = "there";
  EXPECT_EQ(answered.run()->responseString(), "auth=" + Authentication::basicValue("lin", "there"));
  EXPECT_EQ(answered.asked, 1);
}

TEST_F(HttpAuthenticationTest, ALoginTheOwnerNeverAnswersEndsWhenCancelled) {
  LoopbackHttpServer server([](const ServerRequest&) {
    return ServerReply::text("no", 401).header("WWW-Authenticate", "Basic realm=\"x\"");
  });
  // Asked, the owner keeps the question: a cancel, or the owner going away, ends the request and
  // frees its place in the queue.
  for (bool ownerGoes : {false, true}) {
    SCOPED_TRACE(ownerGoes);
    ExchangeWith<Asker> waiting(server.url("/a"));
    waiting.keepsQuestion = true;
    waiting.start();
    ASSERT_TRUE(runUntil([&] { return waiting.asked > 0; }));
    if (ownerGoes) {
      waiting->clearDelegatesAndCancel();
    } else {
      waiting->cancel();
    }
    ASSERT_TRUE(runUntil([&] { return waiting->isFinished(); }, testsupport::kPatience));
    EXPECT_EQ(waiting.failureCode(), ownerGoes ? -1 : kHttpRequestCancelled);
  }
}

TEST_F(HttpAuthenticationTest, AProxyLoginGoesToTheProxyOnly) {
  LoopbackHttpServer proxy([](const ServerRequest& r) {
    if (r.header("Proxy-Authorization") != Authentication::basicValue("proxy", "secret"))
      return ServerReply::text("no", 407).header("Proxy-Authenticate", "Basic realm=\"gate\"");
    return ServerReply::text("via proxy " + r.target + " auth=" + r.header("Authorization"));
  });
  auto through = [&](const std::string& path) {
    auto request = HttpRequest::requestWithURL("http://127.0.0.1:9/" + path);
    request->setProxyHost("127.0.0.1");
    request->setProxyPort(proxy.port());
    return request;
  };
  ExchangeWith<Asker> asked(through("one"));
  asked.answer = "secret";
  ASSERT_EQ(asked.run().finished, 1);
  EXPECT_EQ(asked.asked, 1);
  EXPECT_EQ(text(asked->responseData()), "via proxy http://127.0.0.1:9/one auth=");
  EXPECT_EQ(asked->proxyAuthenticationRealm(), "gate");

  // The proxy's session entry goes with the next request before any challenge.
  const int before = proxy.requestCount();
  EXPECT_EQ(Exchange(through("two")).run().finished, 1);
  EXPECT_EQ(proxy.requestCount() - before, 1);

  // Without a window for the dialog and without a delegate, a proxy login fails.
  HttpRequest::clearSessionCredentials();
  Exchange alone(through("three"));
  ASSERT_EQ(alone.run().failureCode(), kHttpAuthenticationFailure);
}

TEST_F(HttpAuthenticationTest, UnbuildableSchemesAndRedirectsElsewhere) {
  LoopbackHttpServer negotiate([](const ServerRequest&) {
    return ServerReply::text("no", 401).header("WWW-Authenticate", "Negotiate");
  });
  Exchange onlyNegotiate(negotiate.url("/"));
  onlyNegotiate->setUsername("lin");
  onlyNegotiate->setPassword("pw");
  ASSERT_EQ(onlyNegotiate.run().failureCode(), kHttpUnableToApplyCredentials);

  // Credentials that answered a challenge do not follow a redirect to another host.
  LoopbackHttpServer elsewhere([](const ServerRequest& r) {
    return ServerReply::text("auth=" + r.header("Authorization"));
  });
  DigestServer digest;
  LoopbackHttpServer origin([&](const ServerRequest& r) {
    ServerReply reply = digest.handle(r);
    if (reply.status != 200) return reply;
    return ServerReply::redirect(307,
                                 "http://localhost:" + std::to_string(elsewhere.port()) + "/x");
  });
  Exchange away(origin.url("/go"));
  away->setUsername("lin");
  away->setPassword("right");
  if (away.run().failed) GTEST_SKIP() << "localhost does not resolve here";
  EXPECT_EQ(text(away->responseData()), "auth=");
}

}  // namespace
