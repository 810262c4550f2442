#pragma once
// Shared set-up of the PIX tests: bank 341's hosts and the transport every new PSP takes.
#include "billing/pix/pixcdpspitau.h"
#include "fake_transport.h"
#include "rtl/datetime.h"

#include <gtest/gtest.h>

#include <memory>

namespace pixtest {

class PixTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHosts_ = pix::PixItauHosts();
        savedHttp_ = pix::PixHttpSettings();
        pix::PixItauHosts() = {"token.psp.test", "api.psp.test", "sandbox.psp.test"};
        fake = std::make_shared<FakeTransport>();
        pix::PixHttpSettings().Transport = fake;
    }
    void TearDown() override
    {
        pix::PixItauHosts() = savedHosts_;
        pix::PixHttpSettings() = savedHttp_;
        rtl::SetClock({});
    }
    // A token answer followed by the given answers.
    void ScriptWithToken(std::initializer_list<FakeAnswer> answers)
    {
        fake->script.push_back({200, R"({"access_token":"tok-1","expires_in":3600})"});
        for (const auto& a : answers) fake->script.push_back(a);
    }

    std::shared_ptr<FakeTransport> fake;

private:
    pix::TPixItauHosts savedHosts_;
    pix::TPixHttpSettings savedHttp_;
};

} // namespace pixtest
