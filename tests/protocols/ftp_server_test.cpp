// FTP against vsftpd on loopback, started by the test with a private configuration.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "protocols/ftp_protocol.h"
#include "tests/support/loopback_server.h"
#include "tests/support/protocol_load.h"
#include "tests/support/scratch_directory.h"

namespace corvane::protocols {
namespace {

using testing::LoopbackServer;
using testing::ProtocolLoad;
using testing::ScratchDirectory;

class FtpServer : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterFtp();
        SetFtpAnonymousPassword("me@example.test");
        ASSERT_TRUE(testing::OpenToServers(scratch.path()));
        for (const char* directory : {"anon", "anon/pub", "anon/pub/my dir", "empty"})
            ASSERT_EQ(mkdir(scratch.File(directory).c_str(), 0755), 0);
        binary.resize(300000);
        for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 13 % 251);
        scratch.Write("anon/pub/data.bin", binary);
        scratch.Write("anon/pub/my dir/a.txt", "a\n");
        scratch.Write("anon/pub/.message", "Welcome to <pub>\n");
        scratch.Write("banner", "Line one\nLine two\nLine three\n");
        chmod(scratch.File("empty").c_str(), 0555);
        chmod(scratch.File("anon").c_str(), 0555);
        const std::string d = scratch.path();
        scratch.Write("vsftpd.conf",
                      "background=NO\nlisten=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                      "listen_port=" +
                          std::to_string(testing::FreeLoopbackPort()) +
                          "\nanonymous_enable=YES\nanon_root=" + d +
                          "/anon\nlocal_enable=NO\npam_service_name=vsftpd\n"
                          "secure_chroot_dir=" +
                          d +
                          "/empty\nseccomp_sandbox=NO\nport_enable=YES\n"
                          "connect_from_port_20=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
                          "banner_file=" +
                          d +
                          "/banner\ndirmessage_enable=YES\nmessage_file=.message\n"
                          "use_localtime=NO\ndelay_failed_login=0\nlog_ftp_protocol=YES\n"
                          "xferlog_enable=YES\nvsftpd_log_file=" +
                          d + "/ftp.log\n");
    }
    void Start(bool passive = true) {
        if (!passive) {
            std::string conf = scratch.Read("vsftpd.conf");
            conf.replace(conf.find("pasv_enable=YES"), 15, "pasv_enable=NO");
            scratch.Write("vsftpd.conf", conf);
        }
        // The port is written into the configuration: read it back for the server's address.
        const std::string conf = scratch.Read("vsftpd.conf");
        const std::size_t at = conf.find("listen_port=") + 12;
        port = conf.substr(at, conf.find('\n', at) - at);
        ASSERT_TRUE(server.Start({"/usr/sbin/vsftpd", scratch.File("vsftpd.conf")},
                                 scratch.File("server.log"),
                                 static_cast<std::uint16_t>(std::stoi(port))))
            << server.Log();
    }

    ScratchDirectory scratch;
    LoopbackServer server;
    std::string binary;
    std::string port;
};

TEST_F(FtpServer, AnonymousDownloadListingAndRefusedLogin) {
    Start();
    const std::string base = "ftp://127.0.0.1:" + port;
    {
        ProtocolLoad load;
        ASSERT_EQ(load.Load(base + "/pub/data.bin"), 1) << scratch.Read("ftp.log");
        EXPECT_TRUE(load.Body() == binary) << load.Body().size();
        EXPECT_EQ(load.request->size, binary.size());
    }
    {
        ProtocolLoad load;
        ASSERT_EQ(load.Load(base + "/pub"), 1) << scratch.Read("ftp.log");
        const std::string page = load.Body();
        EXPECT_NE(page.find("<HR>\r\nWelcome to &lt;pub&gt;\r\n"), std::string::npos) << page;
        EXPECT_NE(page.find("<A HREF=\"ftp://127.0.0.1:" + port + "/\">Parent directory</A>"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("/pub/my%20dir\">my dir/</A>"), std::string::npos) << page;
        EXPECT_NE(
            page.find("/pub/data.bin\">data.bin</A>" + std::string(22, ' ') + "    300000 bytes "),
            std::string::npos)
            << page;
    }
    {
        ProtocolLoad load;
        EXPECT_EQ(load.Load("ftp://nobody:wrong@127.0.0.1:" + port + "/"), -1);
    }
}

TEST_F(FtpServer, ActiveModeWhenPassiveModeIsRefused) {
    Start(false);
    const std::string base = "ftp://127.0.0.1:" + port;
    {
        ProtocolLoad load;
        ASSERT_EQ(load.Load(base + "/pub/data.bin"), 1) << scratch.Read("ftp.log");
        EXPECT_TRUE(load.Body() == binary) << load.Body().size();
    }
    {
        ProtocolLoad load;
        ASSERT_EQ(load.Load(base + "/pub/my%20dir"), 1) << scratch.Read("ftp.log");
        EXPECT_NE(load.Body().find("/pub/my%20dir/a.txt\">a.txt</A>"), std::string::npos)
            << load.Body();
    }
}

}  // namespace
}  // namespace corvane::protocols
