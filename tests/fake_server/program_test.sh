#!/usr/bin/env bash
# Runs the fake-server program as a person would and talks to it with curl: the company it
# seeds, what it keeps across a restart on the same folder and port, its request log, and a
# port another program holds.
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

banner=
start_server() {
  coproc FS { exec "$bin" "$@" --data "$data/company" 2>"$data/server.err"; }
  server_pid=$FS_PID
  read -r -t 20 -u "${FS[0]}" banner || { echo "fake-server did not start: $(cat "$data/server.err")"; exit 1; }
  echo "$banner"
  port=${banner##*:}
  [[ $port =~ ^[1-9][0-9]*$ ]] || { echo "no port in the banner: $banner"; exit 1; }
  url=http://127.0.0.1:$port
}
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid"
  server_pid=
}
sign_in() {
  login=$(curl -sS -f -c "$jar" -H 'content-type: application/json; charset=utf-8' \
    -d '{"Server":"demo","UserName":"admin","Password":"1234","SecretKey":"","Timeout":60}' "$url/Mobile/Login")
  python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["ok"] is True, r' "$login"
}
post_json() { curl -sS -f -b "$jar" -H 'content-type: application/json; charset=utf-8' -d "$2" "$url/$1"; }
post_form() { curl -sS -f -b "$jar" -d "$2" "$url/$1"; }

start_server
first_port=$port
[ -s "$data/company/company.json" ] || { echo "no seeded company.json"; exit 1; }
today=$(date +%F)
python3 - "$data/company/company.json" "$today" <<'PY'
import json, sys
demo = [c for c in json.load(open(sys.argv[1], encoding="utf-8")) if c["Slug"] == "demo"][0]
days = sorted(d["GetIDate"] for d in demo["Documents"])
assert days[-1] == sys.argv[2], f"the newest invoice is dated {days[-1]}, not the seeding day"
assert demo["YearStart"] <= days[0] and demo["YearStart"][:4] == sys.argv[2][:4], (demo["YearStart"], days[0])
PY

stores=$(curl -sS -f -X POST -H 'content-type: application/x-www-form-urlencoded; charset=utf-8' -d '' -D "$data/h" "$url/Mobile/Stores")
grep -qi '^content-type: application/json' "$data/h" || { echo "not JSON: $(cat "$data/h")"; exit 1; }
python3 -c 'import json,sys; s=json.loads(sys.argv[1])["Stores"]; assert {"demo","north"} <= {x["Slug"] for x in s}, s' "$stores"

# Without a session a protected path redirects to the login page; after signing in it answers.
code=$(curl -s -o /dev/null -w '%{http_code}' -X POST -d '' "$url/Mobile/Essentials")
[ "$code" = 302 ] || { echo "expected 302 without a session, got $code"; exit 1; }
sign_in
essentials=$(curl -sS -f -b "$jar" -X POST -d '' "$url/Mobile/Essentials")
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert r["ok"] and len(r["Stocks"]) == 3, r' "$essentials"
catalog=$(post_form Documents/PosCatalog 'term=&cat=0&wid=1&branch=1&noBal=0&skip=0&take=5&noImg=1')
python3 -c 'import json,sys; r=json.loads(sys.argv[1]); assert len(r["Items"]) == 5 and r["Items"][0]["GetMID"] == 1001, r' "$catalog"

# A sale and a receipt voucher, each dated today in its own kind's field.
sale=$(post_json Documents/SaveDataInvoice '{"GetTp":22,"GetPropID":11,"GetINum":"","GetIDate":"'"$today"'","GetHowBill":1,"GetTotal":10,"GetTotalNet":11.5,"MatsLS":[{"GetMID":1001,"GetQuant":2,"GetCu":1,"GetPrice":5}]}')
sale_id=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["Id"])' "$sale")
number=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["Number"])' "$(post_form Documents/GetMaxNumInvoice 'prop=11&tp=22')")
post_json Documents/SaveDataTakePay '{"GetTp":7,"GetPropID":15,"GetPnum":"1","GetPDate":"'"$today"'","GetTotal":50,"Lines":[{"GetAcc":12001,"GetTotal":50}]}' >/dev/null
moves=$(post_form Home/DailyMoves "fromDate=$today&toDate=$today&branch=0")
python3 -c 'import json,sys; t=[r["Tp"] for r in json.loads(sys.argv[1])["Rows"]]; assert 7 in t and 22 in t, t' "$moves"

# Stopped and started again on the same folder: the same port, the sale kept, numbering going on.
stop_server
start_server
[ "$port" = "$first_port" ] || { echo "the folder's port changed: $first_port then $port"; exit 1; }
sign_in
rows=$(post_form Documents/ReturnRows "iid=$sale_id")
python3 -c 'import json,sys; l=json.loads(sys.argv[1])["Lines"]; assert len(l) == 1 and l[0]["GetMID"] == 1001, l' "$rows"
again=$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["Number"])' "$(post_form Documents/GetMaxNumInvoice 'prop=11&tp=22')")
[ "$again" = "$number" ] || { echo "the next number went from $number to $again over the restart"; exit 1; }
moves=$(post_form Home/DailyMoves "fromDate=$today&toDate=$today&branch=0")
python3 -c 'import json,sys; t=[r["Tp"] for r in json.loads(sys.argv[1])["Rows"]]; assert 7 in t, t' "$moves"

# The port is the folder's: a second server on it says plainly that another program holds it.
if "$bin" --data "$data/company" 2>"$data/second.err" >/dev/null; then
  echo "a second server took the port the first one holds"; exit 1
fi
grep -q "port $port on 127.0.0.1 is held by another program" "$data/second.err" \
  || { echo "the held port was not said: $(cat "$data/second.err")"; exit 1; }

stop_server
grep -q " POST /Mobile/Login " "$data/company/requests.log" || { echo "no sign-in in the request log"; exit 1; }
grep -q " POST /Documents/SaveDataInvoice " "$data/company/requests.log" || { echo "no save in the request log"; exit 1; }
if grep -q 'Password' "$data/company/requests.log"; then echo "the request log holds the sign-in's body"; exit 1; fi
echo "fake-server answered, kept its company over a restart and stopped cleanly"
