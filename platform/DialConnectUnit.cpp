/*
 * Asks the shared network service at each call; without a service both answers are false.
 */
#include "DialConnectUnit.h"

#include "Services.h"

bool DialConnect()
{
  INetwork* network = Services().Network;
  return network && network->IsOnline();
}

bool AnyNetwork()
{
  INetwork* network = Services().Network;
  return network && network->Reach() != TNetworkReach::None;
}

void DialHangUp() {}
