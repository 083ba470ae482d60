#!/usr/bin/env bash
# Runs the fake-server program as a person would and talks to it with curl.
set -euo pipefail
bin=$1
data=$(mktemp -d)
jar=$data/cookies.txt
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

coproc FS { exec "$bin" --port 0 --data "$data/company"; }
server_pid=$FS_PID
read -r -t 20 -u "${FS[0]}" banner || { echo "fake-server did not start"; exit 1; }
echo "$banner"
port=${banner##*:}
[[ $port =~ ^[1-9][0-9]*$ ]] || { echo "no port in the banner: $banner"; exit 1; }
[ -s "$data/company/company.json" ] || { echo "no seeded company.json"; exit 1; }

url=http://127.0.0.1:$port
stores=$(curl -sS -f -X POST -H 'content-type: application/x-www-form-urlencoded; charset=utf-8' -d '' -D "$data/h" "$url/Mobile/Stores")
grep -qi '^content-type: application/json' "$data/h" || { echo "not JSON: $(cat "$data/h")"; exit 1; }
python3 -c 'import json,sys; s=json.loads(sys.argv[1])["Stores"]; assert {"demo","north"} <= {x["Slug"] for x in s}, s' "$stores"

# Without a session a protected path redirects to the login page; after signing in it answers.
code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -d '' "$url/Mobile/Essentials")
[ "$code" = 302 ] || { echo "expected 302 without a session, got $code"; exit 1; }
login=$(curl -sS -f -c "$jar" -H 'content-type: application/json; charset=utf-8' \
  -d '{"Server":"demo","UserName":"admin","Password":"1234","SecretKey":"","Timeout":60}' "$url/Mobile/Login")
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["ok"] is True, r' "$login"
essentials=$(curl -sS -f -b "$jar" -X POST -d '' "$url/Mobile/Essentials")
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["ok"] and len(r["Stocks"]) == 3, r' "$essentials"
catalog=$(curl -sS -f -b "$jar" -d 'term=&cat=0&wid=1&branch=1&noBal=0&skip=0&take=5&noImg=1' "$url/Documents/PosCatalog")
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert len(r["Items"]) == 5 and r["Items"][0]["GetMID"] == 1001, r' "$catalog"

kill -TERM "$server_pid"
wait "$server_pid"
server_pid=
echo "fake-server answered and stopped cleanly"
