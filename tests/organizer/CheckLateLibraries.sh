#!/bin/sh
# The programs open libcurl, libsane, libsecret (with gio), libzip, libxlsxwriter (with
# libcrypto) and Qt Multimedia at their first use; none of them may come back among the
# libraries the loader maps at start.
status=0
for program in "$@"; do
  found=$(ldd "$program" | grep -E 'libcurl|libsane|libsecret|libgio|libQt6Multimedia|libpulse|libzip|libxlsxwriter|libcrypto\.so')
  if [ -n "$found" ]; then
    echo "$program lädt beim Start: $found"
    status=1
  fi
done
exit $status
