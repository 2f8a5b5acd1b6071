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
        std::string conf =
            "background=NO\nlisten=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
            "listen_port=PORT\nanonymous_enable=YES\nanon_root=DIR/anon\nlocal_enable=NO\n"
            "pam_service_name=vsftpd\nsecure_chroot_dir=DIR/empty\nseccomp_sandbox=NO\n"
            "port_enable=YES\nconnect_from_port_20=NO\npasv_enable=YES\npasv_address=127.0.0.1\n"
            "banner_file=DIR/banner\ndirmessage_enable=YES\nmessage_file=.message\n"
            "use_localtime=NO\ndelay_failed_login=0\nlog_ftp_protocol=YES\nxferlog_enable=YES\n"
            "vsftpd_log_file=DIR/ftp.log\n";
        port = std::to_string(testing::FreeLoopbackPort());
        conf.replace(conf.find("PORT"), 4, port);
        for (std::size_t at = 0; (at = conf.find("DIR", at)) != std::string::npos;
             at += scratch.path().size())
            conf.replace(at, 3, scratch.path());
        scratch.Write("vsftpd.conf", conf);
    }
    void Start(bool passive = true) {
        if (!passive) {
            std::string conf = scratch.Read("vsftpd.conf");
            conf.replace(conf.find("pasv_enable=YES"), 15, "pasv_enable=NO");
            scratch.Write("vsftpd.conf", conf);
        }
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
