#!/usr/bin/env bash
# Signs the installer's configuration documents (Ed25519, with the openssl command).
#
#   sign.sh keygen PRIVATE.pem          make a key pair once; prints the public key for NIMBARO_TRUST_KEYS
#   sign.sh public PRIVATE.pem          prints the public key again
#   sign.sh sign PRIVATE.pem FILE...    writes FILE.sig beside each FILE: upload both
#   sign.sh verify PUBLIC FILE...       checks FILE.sig against a public key as the installer does
#
# A public key is the base64 of the raw 32-byte key, a signature the base64 of the raw 64 bytes. Keep
# PRIVATE.pem off the download hosts: whoever holds it chooses what the installer runs.
set -euo pipefail

die() { echo "sign.sh: $*" >&2; exit 2; }
command -v openssl >/dev/null || die "needs the openssl command"

public_key() {
  # The last 32 bytes of the DER public key are the raw key.
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0
  echo
}

cmd="${1:-}"
shift || true
case "$cmd" in
  keygen)
    [ $# -eq 1 ] || die "usage: sign.sh keygen PRIVATE.pem"
    [ ! -e "$1" ] || die "$1 exists: a new key would orphan every document signed with it"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$1")
    public_key "$1"
    ;;
  public)
    [ $# -eq 1 ] || die "usage: sign.sh public PRIVATE.pem"
    public_key "$1"
    ;;
  sign)
    [ $# -ge 2 ] || die "usage: sign.sh sign PRIVATE.pem FILE..."
    key="$1"
    shift
    for file in "$@"; do
      openssl pkeyutl -sign -rawin -inkey "$key" -in "$file" | base64 -w0 >"$file.sig.tmp"
      echo >>"$file.sig.tmp"
      mv "$file.sig.tmp" "$file.sig"
      echo "$file.sig"
    done
    ;;
  verify)
    [ $# -ge 2 ] || die "usage: sign.sh verify PUBLIC FILE..."
    tmp="$(mktemp -d)"
    trap 'rm -rf "$tmp"' EXIT
    # An Ed25519 public key's DER is a fixed 12-byte header, "MCowBQYDK2VwAyEA" in base64, then the key.
    printf -- '-----BEGIN PUBLIC KEY-----\nMCowBQYDK2VwAyEA%s\n-----END PUBLIC KEY-----\n' "$1" >"$tmp/key.pem"
    shift
    status=0
    for file in "$@"; do
      base64 -d <"$file.sig" >"$tmp/sig" 2>/dev/null || true
      if openssl pkeyutl -verify -pubin -inkey "$tmp/key.pem" -rawin -in "$file" -sigfile "$tmp/sig" >/dev/null 2>&1
      then
        echo "$file: signature valid"
      else
        echo "$file: signature INVALID"
        status=1
      fi
    done
    exit $status
    ;;
  *)
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
