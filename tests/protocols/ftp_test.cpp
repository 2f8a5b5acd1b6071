#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/status.h"
#include "protocols/ftp_listing.h"
#include "protocols/ftp_protocol.h"
#include "tests/support/loopback_server.h"
#include "tests/support/protocol_load.h"
#include "tests/support/scripted_peer.h"

namespace corvane::protocols {
namespace {

using testing::ProtocolLoad;
using testing::ScriptedPeer;

class Ftp : public ::testing::Test {
  protected:
    Ftp() {
        RegisterFtp();
        SetFtpAnonymousPassword("me@example.test");
    }
    // The login steps up to the 230 reply.
    static void Login(ScriptedPeer& control, const std::string& user, const std::string& pass) {
        control.Send("220-Welcome\r\n220 ready\r\n")
            .Expect("USER " + user)
            .Send("331 password please\r\n")
            .Expect("PASS " + pass)
            .Send("230 in\r\n")
            .Expect("TYPE I")
            .Send("200 binary\r\n");
    }
    ProtocolLoad load;
};

TEST_F(Ftp, AnonymousDownloadWithSizeAndQuit) {
    ScriptedPeer control(load.loop);
    ScriptedPeer data(load.loop);
    data.Send("file <contents>\n").Close();
    const std::uint16_t dataPort = data.Listen();
    Login(control, "anonymous", "me@example.test");
    control.Expect("EPSV")
        .Send("229 Entering Extended Passive Mode (|||" + std::to_string(dataPort) + "|)\r\n")
        .Expect("RETR /dir/f.txt")
        .Send("150 Opening BINARY mode data connection for f.txt (16 bytes).\r\n")
        .Pause(30)
        .Send("226 done\r\n")
        .Expect("QUIT");
    const std::string url = "ftp://127.0.0.1:" + std::to_string(control.Listen()) + "/dir/f.txt";
    ASSERT_EQ(load.Load(url), 1);
    EXPECT_EQ(load.Body(), "file <contents>\n");
    EXPECT_EQ(load.request->size, 16u);
    EXPECT_TRUE(load.loop.RunUntil([&] { return control.Done(); }, 5000)) << control.Mismatch();
}

std::string PasvReply(std::uint16_t port) {
    // Another address in the reply: the data connection still goes to the control host.
    return "227 Entering Passive Mode (10,1,2,3," + std::to_string(port / 256) + "," +
           std::to_string(port % 256) + ")\r\n";
}

TEST_F(Ftp, RefusedRetrieveListsTheDirectoryWithMessagesAndEscapedNames) {
    ScriptedPeer control(load.loop);
    ScriptedPeer unused(load.loop);
    ScriptedPeer data(load.loop);
    data.Send(
            "total 3\r\n"
            "drwxr-xr-x 2 0 0 4096 Jan 02 2020 sub\r\n"
            "-rw-r--r-- 1 0 0 12 Jan 02 03:04 my file.txt\r\n"
            "lrwxrwxrwx 1 0 0 7 Jan 02 2020 latest -> sub/x\r\n"
            "-rw-r--r-- 1 0 0 1 Jan 02 2020 <script>\"&.txt\r\n"
            "-rw-r--r-- 1 0 0 1 Jan 02 2020 " +
            std::string(5000, 'n') +
            "\r\n"
            "drwxr-xr-x 2 0 0 4096 Jan 02 2020 ..\r\n"
            "-rw-r--r-- 1 0 0 5 Jan 02 2020 last")
        .Close();
    Login(control, "bob", "s3cret:x");
    control.Expect("EPSV")
        .Send("500 EPSV not understood\r\n")
        .Expect("PASV")
        .Send(PasvReply(unused.Listen()))
        .Expect("RETR /pub")
        .Send("550 Not a plain file\r\n")
        .Expect("SYST")
        .Send("215 UNIX Type: L8\r\n")
        .Expect("CWD /pub")
        .Send("250-Hello <b>there</b>\r\n250-second line\r\n250 Directory changed\r\n")
        .Expect("PASV")
        .Send(PasvReply(data.Listen()))
        .Expect("LIST")
        .Send("150 Here comes the directory listing.\r\n")
        .Pause(30)
        .Send("226 Directory send OK.\r\n")
        .Expect("QUIT");
    const std::uint16_t port = control.Listen();
    ASSERT_EQ(load.Load("ftp://bob:s3cret%3Ax@127.0.0.1:" + std::to_string(port) + "/pub"), 1);
    const std::string server = "bob:s3cret%3Ax@127.0.0.1:" + std::to_string(port);
    const std::string page = load.Body();
    // The password is in the links only, never in the text.
    for (std::size_t at = page.find("s3cret"); at != std::string::npos;
         at = page.find("s3cret", at + 1)) {
        EXPECT_EQ(page.substr(at - 10, 10), "ftp://bob:") << page;
    }
    EXPECT_TRUE(page.starts_with("<TITLE>Directory //bob@127.0.0.1:" + std::to_string(port) +
                                 "/pub</TITLE>\r\n<H1>Directory /pub</H1>\r\n<PRE>\r\n\r\n"
                                 "<HR>\r\nHello &lt;b&gt;there&lt;/b&gt;\r\nsecond line\r\n"
                                 "<HR>\r\n<A HREF=\"ftp://" +
                                 server + "/\">Parent directory</A>\r\n"))
        << page;
    for (const std::string_view part :
         {"/pub/sub\">sub/</A>", "/pub/my%20file.txt\">my file.txt</A>", "/pub/latest\">latest</A>",
          " Symbolic Link\r\n", "/pub/%3Cscript%3E%22%26.txt\">&lt;script&gt;&quot;&amp;.txt</A>",
          "/pub/last\">last</A>"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    }
    EXPECT_EQ(page.find("nnnnnnnnnn"), std::string::npos);
    EXPECT_EQ(page.find(">..<"), std::string::npos);
    EXPECT_TRUE(load.loop.RunUntil([&] { return control.Done(); }, 5000)) << control.Mismatch();
}

TEST(FtpListingTest, LinesParseByServerSystem) {
    struct Case {
        std::string line;
        FtpSystem system;
        std::optional<std::string> html;  // the entry line for directory "/d/" on server "h"
    };
    const std::vector<Case> cases = {
        {"-rw-r--r-- 1 0 0 12 Jan 02 03:04 my file.txt", FtpSystem::kUnix,
         "<A HREF=\"ftp://h/d/my%20file.txt\">my file.txt</A>" + std::string(19, ' ') +
             "        12 bytes Jan 02 03:04\r\n"},
        {"drwxr-xr-x 2 0 0 4096 Jan 02 2020 sub", FtpSystem::kOther,
         "<A HREF=\"ftp://h/d/sub\">sub/</A>" + std::string(26, ' ') + std::string(17, ' ') +
             "Jan 02 2020 Directory\r\n"},
        {"lrwxrwxrwx 1 0 0 7 Jan 02 2020 latest -> sub/x", FtpSystem::kUnix,
         "<A HREF=\"ftp://h/d/latest\">latest</A>" + std::string(24 + 17, ' ') +
             "Jan 02 2020 Symbolic Link\r\n"},
        {"-rw-r--r-- 1 0 0 1 Jan 02 2020 <a href=\"x\">", FtpSystem::kUnix,
         "<A HREF=\"ftp://h/d/%3Ca%20href%3D%22x%22%3E\">&lt;a href=&quot;x&quot;&gt;</A>" +
             std::string(18, ' ') + "         1 bytes Jan 02 2020\r\n"},
        {"01-02-20  03:04AM       <DIR>          Program Files", FtpSystem::kWindowsNt,
         "<A HREF=\"ftp://h/d/Program%20Files\">Program Files/</A>" + std::string(16 + 17, ' ') +
             "01-02-20 03:04AM Directory\r\n"},
        {"01-02-20  03:04AM                 1234 a.txt", FtpSystem::kWindowsNt,
         "<A HREF=\"ftp://h/d/a.txt\">a.txt</A>" + std::string(25, ' ') +
             "      1234 bytes 01-02-20 03:04AM\r\n"},
        {"total 12", FtpSystem::kUnix, std::nullopt},
        {"drwxr-xr-x 2 0 0 4096 Jan 02 2020 .", FtpSystem::kUnix, std::nullopt},
        {"-rw-r--r-- 1 0 0 big Jan 02 2020 x", FtpSystem::kUnix, std::nullopt},
        {"-rw-r--r-- 1 0 0 99999999999999999999 Jan 02 2020 x", FtpSystem::kUnix, std::nullopt},
        {"", FtpSystem::kWindowsNt, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<FtpEntry> entry = ParseFtpListLine(c.line, c.system);
        ASSERT_EQ(entry.has_value(), c.html.has_value()) << c.line;
        if (entry) {
            EXPECT_EQ(FtpEntryLine("h", "/d/", *entry), *c.html) << c.line;
        }
    }
}

TEST(FtpListingTest, HeaderMessagesAndParentLinks) {
    EXPECT_EQ(FtpListingHeader("u@h", "pub", {"<hi>"}),
              "<TITLE>Directory //u@h/pub</TITLE>\r\n<H1>Directory /pub</H1>\r\n<PRE>\r\n\r\n"
              "<HR>\r\n&lt;hi&gt;\r\n<HR>\r\n");
    EXPECT_EQ(FtpParentLine("u:p@h", "/"), "");
    EXPECT_EQ(FtpParentLine("u:p@h", "/pub/"), "<A HREF=\"ftp://u:p@h/\">Parent directory</A>\r\n");
    EXPECT_EQ(FtpParentLine("h", "/pub/a b/"), "<A HREF=\"ftp://h/pub\">Parent directory</A>\r\n");
    EXPECT_EQ(FtpSystemFromReply("UNIX Type: L8"), FtpSystem::kUnix);
    EXPECT_EQ(FtpSystemFromReply("windows_nt"), FtpSystem::kWindowsNt);
    EXPECT_EQ(FtpSystemFromReply("UNIXOID"), FtpSystem::kOther);
}

TEST(FtpPassivePort, RepliesNameThePort) {
    EXPECT_EQ(PassivePort("Entering Extended Passive Mode (|||6446|)", true), 6446);
    EXPECT_EQ(PassivePort("Entering Passive Mode (127,0,0,1,25,46).", false), 25 * 256 + 46);
    EXPECT_EQ(PassivePort("(|||70000|)", true), 0);
    EXPECT_EQ(PassivePort("(1,2,3,4,256,1)", false), 0);
    EXPECT_EQ(PassivePort("(1,2,3,4,5)", false), 0);
    EXPECT_EQ(PassivePort("no port", false), 0);
}

TEST_F(Ftp, LoginAndPathsWithLineBreaksAreRefusedBeforeConnecting) {
    for (const char* url : {"ftp://127.0.0.1:1/a%0D%0ADELE%20x", "ftp://u%0A@127.0.0.1:1/",
                            "ftp://u:p%00@127.0.0.1:1/"}) {
        ProtocolLoad each;
        EXPECT_EQ(each.Open(url), core::kOpenFailed) << url;
        EXPECT_TRUE(each.ui.statusTexts.empty()) << url;
    }
}

TEST_F(Ftp, AWrongPasswordFailsAtOnce) {
    ScriptedPeer control(load.loop);
    control.Send("220 ready\r\n")
        .Expect("USER bob")
        .Send("331 password please\r\n")
        .Expect("PASS bad")
        .Send("530 Login incorrect.\r\n");
    EXPECT_EQ(load.Load("ftp://bob:bad@127.0.0.1:" + std::to_string(control.Listen()) + "/"), -1);
    EXPECT_EQ(load.request->status, core::kFailure);
}

// A connection that never comes up fails the load after the connect time-out, saying which.
TEST_F(Ftp, ConnectionsThatNeverComeUpTimeOut) {
    testing::StalledListener stalled;
    ASSERT_NE(stalled.port(), 0);
    const std::string stalledPort = std::to_string(stalled.port());
    struct Case {
        const char* name;
        bool stalledControl;
        std::string status;
    };
    for (const Case& c : {Case{"control", true, "Connecting to 127.0.0.1:" + stalledPort +
                                                    " timed out"},
                          Case{"passive data", false,
                               "The data connection with 127.0.0.1 timed out"}}) {
        ProtocolLoad each;
        each.host.connectTimeoutMs = 300;
        ScriptedPeer control(each.loop);
        Login(control, "anonymous", "me@example.test");
        control.Expect("EPSV")
            .Send("229 Extended Passive Mode (|||" + stalledPort + "|)\r\n")
            .Expect("RETR /f")
            .StaySilent();
        const std::string port = c.stalledControl ? stalledPort : std::to_string(control.Listen());
        EXPECT_EQ(each.Load("ftp://127.0.0.1:" + port + "/f"), -1) << c.name;
        EXPECT_EQ(each.request->status, core::kFailure) << c.name;
        ASSERT_FALSE(each.ui.statusTexts.empty()) << c.name;
        EXPECT_EQ(each.ui.statusTexts.back(), c.status) << c.name;
    }
}

// In active mode anyone may connect to the port the client listens on: a connection from
// another address is closed unread, and the server's own is still taken.
TEST_F(Ftp, ActiveModeTakesTheDataConnectionOnlyFromTheServer) {
    ScriptedPeer control(load.loop);
    Login(control, "anonymous", "me@example.test");
    control.Expect("EPSV")
        .Send("502 no\r\n")
        .Expect("PASV")
        .Send("502 no\r\n")
        .ExpectPattern("PORT 127,0,0,1,[0-9]+,[0-9]+")
        .Send("200 PORT ok\r\n")
        .Expect("RETR /f.txt")
        .Pause(100)
        .Send("150 Opening data connection\r\n")
        .Pause(100)
        .Send("226 done\r\n")
        .Expect("QUIT");
    ASSERT_GE(load.Open("ftp://127.0.0.1:" + std::to_string(control.Listen()) + "/f.txt"), 0);
    ASSERT_TRUE(load.loop.RunUntil(
        [&] { return control.Received().find("RETR") != std::string::npos; }, 5000));
    const std::string& sent = control.Received();
    const std::size_t command = sent.find("PORT 127,0,0,1,");
    unsigned high = 0, low = 0;
    ASSERT_EQ(std::sscanf(sent.c_str() + command, "PORT 127,0,0,1,%u,%u", &high, &low), 2);
    const auto listening = static_cast<std::uint16_t>(high * 256 + low);

    const int intruder = testing::ConnectFrom("127.0.0.2", listening, "forged data");
    ASSERT_GE(intruder, 0);
    char byte = 0;
    EXPECT_TRUE(load.loop.RunUntil(
        [&] { return recv(intruder, &byte, 1, MSG_DONTWAIT) == 0; }, 5000))
        << "the intruder's connection stays open";
    close(intruder);
    const int server = testing::ConnectFrom("127.0.0.1", listening, "the file");
    ASSERT_GE(server, 0);
    close(server);
    ASSERT_EQ(load.Finish(), 1) << control.Mismatch();
    EXPECT_EQ(load.Body(), "the file");
}

}  // namespace
}  // namespace corvane::protocols
