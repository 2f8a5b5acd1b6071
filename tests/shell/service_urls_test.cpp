#include "shell/service_urls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::shell {
namespace {

using Url = std::optional<std::string>;

TEST(ServiceUrls, FtpDialog) {
    struct Case {
        std::string server, user, password;
        Url url;
    };
    const std::vector<Case> cases = {
        {"  ftp.example.org/ ", "", "", "ftp://ftp.example.org"},
        {"FTP://ftp.example.org", "bob", "", "ftp://bob@ftp.example.org"},
        {"ftp.example.org", " bob ", "p@ss:w", "ftp://bob:p%40ss%3Aw@ftp.example.org"},
        {"h", "", "secret", "ftp://:secret@h"},
        {" ./@ ", "bob", "x", std::nullopt},
        {"", "bob", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FtpDialogUrl(c.server, c.user, c.password), c.url) << c.server;
    }
}

TEST(ServiceUrls, GopherWhoisAndTelnetDialogs) {
    EXPECT_EQ(GopherDialogUrl(" gopher://gopher.example.org/ ", "1/docs"),
              "gopher://gopher.example.org/1/docs");
    EXPECT_EQ(GopherDialogUrl("my host", ""), "gopher://my+host/");
    EXPECT_EQ(GopherDialogUrl("  ", "1/x"), std::nullopt);
    EXPECT_EQ(GopherServerOf("gopher://h:70/1/x"), "h:70");
    EXPECT_EQ(GopherServerOf("gopher://h\\x"), "h");
    EXPECT_EQ(GopherServerOf("http://h/"), "");

    EXPECT_EQ(WhoisDialogUrl("someone", ""), "whois:someone");
    EXPECT_EQ(WhoisDialogUrl("whois:someone", ""), "whois:someone");
    EXPECT_EQ(WhoisDialogUrl(" some one ", "whois.example.org"),
              "whois://whois.example.org/some%20one");
    EXPECT_EQ(WhoisDialogUrl("x", "whois://w.example"), "whois://w.example/x");
    EXPECT_EQ(WhoisDialogUrl(" : ", "w"), std::nullopt);

    EXPECT_EQ(TelnetDialogUrl(" bbs.example.org:2323 "), "telnet://bbs.example.org:2323");
    EXPECT_EQ(TelnetDialogUrl("TELNET://h"), "TELNET://h");
    EXPECT_EQ(TelnetDialogUrl("//"), std::nullopt);
}

}  // namespace
}  // namespace corvane::shell
