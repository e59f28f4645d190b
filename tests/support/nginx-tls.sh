# Sourced by end-to-end scripts and benchmarks: nginx on 127.0.0.1 serving $ROOT over TLS with
# the certificates of make-test-pki.sh in $PKI, a plain server that redirects there, and one
# that serves the same files over plain HTTP. start_nginx sets NGINX_PID, PLAIN_PORT, TLS_PORT,
# EXPIRED_PORT and DIRECT_PORT; logs go to $NGINX_DIR.

nginx_conf() { # plain, tls, expired, direct
    cat <<CONF
worker_processes 1;
daemon off;
user $(id -un);
pid $NGINX_DIR/nginx.pid;
error_log $NGINX_DIR/error.log;
events { worker_connections 64; }
http {
    client_body_temp_path $NGINX_DIR/tmp;
    proxy_temp_path $NGINX_DIR/tmp;
    fastcgi_temp_path $NGINX_DIR/tmp;
    uwsgi_temp_path $NGINX_DIR/tmp;
    scgi_temp_path $NGINX_DIR/tmp;
    server {
        listen 127.0.0.1:$1;
        access_log $NGINX_DIR/plain.log;
        return 301 https://127.0.0.1:$2\$request_uri;
    }
    server {
        listen 127.0.0.1:$2 ssl;
        access_log $NGINX_DIR/tls.log;
        ssl_certificate $PKI/good.pem;
        ssl_certificate_key $PKI/server.key;
        root $ROOT;
    }
    server {
        listen 127.0.0.1:$3 ssl;
        access_log $NGINX_DIR/expired.log;
        ssl_certificate $PKI/expired.pem;
        ssl_certificate_key $PKI/server.key;
        root $ROOT;
    }
    server {
        listen 127.0.0.1:$4;
        access_log $NGINX_DIR/direct.log;
        root $ROOT;
    }
}
CONF
}

nginx_up() { grep -q . "$NGINX_DIR/nginx.pid" 2> /dev/null || ! kill -0 "$NGINX_PID" 2> /dev/null; }

start_nginx() {
    local nginx attempt base
    nginx=$(command -v nginx || echo /usr/sbin/nginx)
    [ -x "$nginx" ] || return 77
    mkdir -p "$NGINX_DIR/tmp"
    # A free trio of ports: a taken one ends nginx at once, and the next try takes others.
    for attempt in 1 2 3 4 5 6 7 8; do
        base=$((20000 + (RANDOM % 1500) * 20 + attempt))
        PLAIN_PORT=$base TLS_PORT=$((base + 1)) EXPIRED_PORT=$((base + 2)) DIRECT_PORT=$((base + 3))
        nginx_conf "$PLAIN_PORT" "$TLS_PORT" "$EXPIRED_PORT" "$DIRECT_PORT" > "$NGINX_DIR/nginx.conf"
        rm -f "$NGINX_DIR/nginx.pid"
        "$nginx" -p "$NGINX_DIR" -c "$NGINX_DIR/nginx.conf" 2>> "$NGINX_DIR/start.log" &
        NGINX_PID=$!
        wait_for 10 nginx_up
        if kill -0 "$NGINX_PID" 2> /dev/null; then
            return 0
        fi
        wait "$NGINX_PID" 2> /dev/null
    done
    return 1
}
