// The keyring over libsecret against a real GNOME Keyring on a private session bus that
// the test starts (and stops by PID), and against a bus without any keyring.
#include "SecretKeyring.h"

#include "PrivateKeyringBus.h"

#include <gtest/gtest.h>

TEST(SecretKeyring, WithoutABusOrKeyringNothingIsThere)
{
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  TSecretKeyring none;
  EXPECT_FALSE(none.Available());
  EXPECT_FALSE(none.Store("smtp.example.org", "anna", "geheim"));
  EXPECT_TRUE(none.Find("smtp.example.org", "anna").isEmpty());
  EXPECT_FALSE(none.Clear("smtp.example.org", "anna"));
}

TEST(SecretKeyring, GnomeKeyringStoresFindsAndClears)
{
  TPrivateKeyringBus bus;
  ASSERT_FALSE(bus.Address.isEmpty());
  ASSERT_TRUE(bus.StartKeyring());
  TSecretKeyring ring;
  ASSERT_TRUE(ring.Available());
  EXPECT_TRUE(ring.Store("smtp.example.org", "anna", QStringLiteral("gehéim €")));
  EXPECT_TRUE(ring.Store("smtp.example.org", "bernd", "anders"));
  EXPECT_EQ(ring.Find("smtp.example.org", "anna"), QStringLiteral("gehéim €"));
  EXPECT_TRUE(ring.Find("other.example.org", "anna").isEmpty()) << "by host and user";
  EXPECT_TRUE(ring.Store("smtp.example.org", "anna", "neu"));
  EXPECT_EQ(ring.Find("smtp.example.org", "anna"), "neu") << "a second store replaces";
  EXPECT_TRUE(ring.Clear("smtp.example.org", "anna"));
  EXPECT_TRUE(ring.Find("smtp.example.org", "anna").isEmpty());
  EXPECT_EQ(ring.Find("smtp.example.org", "bernd"), "anders");
}
