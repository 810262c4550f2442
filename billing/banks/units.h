#pragma once
#include "billing/bankregistry.h"

// The bank units: each returns its class, registered by RegisterBankModules().
namespace billing::banks {

BankClass TqvBanco707();
BankClass TqvBanco237();
BankClass TqvBanco001();
BankClass TqvBanco004();
BankClass TqvBanco275();
BankClass TqvBanco356();
BankClass TqvBanco033();
BankClass TqvBanco341();
BankClass TqvBanco453();
BankClass TqvBanco422();
BankClass TqvBanco399();
BankClass TqvBanco479();
BankClass TqvBanco409();
BankClass TqvBanco347();
BankClass TqvBanco653();
BankClass TqvBanco745();
BankClass TqvBanco748();
BankClass TqvBanco756();
BankClass TqvBanco104();
BankClass TqvBanco246();
BankClass TqvBanco212();
BankClass TqvBanco643();
BankClass TqvBanco224();
BankClass TqvBanco021();
BankClass TqvBanco604();
BankClass TqvBanco329();
BankClass TqvBanco457();
BankClass TqvBanco094();
BankClass TqvBanco274();
BankClass TqvBanco594();
BankClass TqvBanco133();
BankClass TqvBanco336();
BankClass TqvBanco208();
BankClass TqvBanco637();

} // namespace billing::banks
