#!/bin/sh
# Makes a throw-away certificate authority and the server certificates the TLS tests use, in the
# folder given (created if needed). Nothing here is trusted anywhere but in the tests that pass
# ca.pem to the client.
#
#   ca.pem                 the authority the tests trust
#   good.pem               for game.example, localhost and 127.0.0.1, issued by ca.pem
#   expired.pem            the same names, its validity already over
#   wrong-host.pem         for other.example only
#   untrusted.pem          the good names, issued by an authority nobody trusts
#   self-signed.pem        the good names, signed by itself
#   server.key             the key of all of them
set -eu
dir=$1
mkdir -p "$dir"
cd "$dir"

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
names='subjectAltName=DNS:game.example,DNS:localhost,IP:127.0.0.1'

key ca.key
openssl req -x509 -new -key ca.key -out ca.pem -subj '/CN=Kevrola Test Authority' -days 30 \
    -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign'
key stranger-ca.key
openssl req -x509 -new -key stranger-ca.key -out stranger-ca.pem -subj '/CN=Stranger Authority' \
    -days 30 -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign'

key server.key

issue() { # out, authority, days, common name, names
    openssl req -new -key server.key -out "$1.csr" -subj "/CN=$4"
    printf '%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$5" > "$1.ext"
    openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -out "$1" \
        -days "$3" -extfile "$1.ext" 2>/dev/null
    rm -f "$1.ext" "$1.csr"
}
issue good.pem ca 30 game.example "$names"
issue expired.pem ca -1 game.example "$names"
# Clients match the common name too: it must not name the host either.
issue wrong-host.pem ca 30 other.example 'subjectAltName=DNS:other.example'
issue untrusted.pem stranger-ca 30 game.example "$names"
openssl req -x509 -new -key server.key -out self-signed.pem -subj '/CN=game.example' -days 30 \
    -addext "$names"
rm -f ./*.srl
