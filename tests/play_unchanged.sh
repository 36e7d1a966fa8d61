#!/usr/bin/env bash
# Play must not change by accident: long seeded games with the attack keys run
# on the headless runner, and the digests of their full state logs (the sound
# lists included), their mixed sound and a set of shots, the epitaph's among
# them, must equal the ones kept below.
#   play_unchanged.sh <torvak-sim> <data dir>           compare
#   play_unchanged.sh <torvak-sim> <data dir> --print   print the digests
set -euo pipefail
sim=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A change that is meant to alter play replaces these lines in a commit of its
# own that says why, with the output of --print from the new code.
expected='
6940a8e3a723b86149bcb444ee36013e9f2db78a072903cd15c53415b923e587  g1-1.png
8638890d0ae68bad71641756b0cf92a2d1897391a9f1320d7d2f1b9d5a49cba7  g1-3000.png
6b5efde69dc4ded8fcc81baee5de2d6344c2fcf25f7aff8470973a1c4310e31a  g1.jsonl
f1099a77a3e5c113888cab58ce69f3047054e42e009bf6c5c522284460836977  g1.wav
a423bcaed26584d8f63071828a0da41a063154c8a2236653c67039806dd27882  g7-12000.png
50e58fb1da25c822680f58b0dbac5f0419d6334481690a85fd60429d32ff7749  g7-15000.png
1f3a2e40e579c164bb7947f81f837f291e5ed6ff0a4a83a512d271d1f9bfd9f1  g7-19000.png
1d243446abab7a3a1543022e64f541c036549bdb2e1479f34c3f15ea96cd6ebf  g7-19700.png
5ce7ef64924bf0c5c7fdd0fea1ee57fcfdfe011d2d44dee1f2ff8eb73d7a6db4  g7-3000.png
d328e6385464bf54ffc636c7fd7c97de212e699c44c1efec869bf0e62e2c4afd  g7-600.png
d69f2eff439a2dc39de7719f98bf5693a1c3227c02af543defeacf9620208e53  g7-9000.png
c3ba86377de523af2b19bb2dec733a602f2e0f8417bf187c1da2375d8da15a21  g7-e1.png
5e0854afd2a667db7c885c2302b945e6ba8ab878a44b5d39e7460af3d13a4488  g7-e100.png
3f87a86ab4c968b5b0e74d08465779856aa6d0db6f6ef8611e5da087c530cd3f  g7-e300.png
ec997ffb013a7697e2a13b81d6ba51d598db3e5665f7d170c57ab89ba805eb26  g7.jsonl
5a4e3c9f64f77a8e87a6f82e5f29925620602ea46dcff0ab43984e6dd0b95597  g99-12000.png
a5af093d67652261cfa907a9d6b580b73d7f2a1d5ff5d688514d8aeb41e5c70f  g99-2000.png
74621be0eb652da48441b02329219bc65463d05fa714138be273a84c838be991  g99-8000.png
6a3a9f99fbefc36509c294a004fcc268723a2e11d984b7f53c3f998c4cab9e84  g99.jsonl
'

cd "$work"
# Seed 7, Z, X, C and V held in turn for 24 frames each: the first brute
# comes at frame 8999, the giant falls and the loop ends at frame 19,752.
awk 'BEGIN { for (f = 1; f <= 20000; f += 24)
               print f "-" f + 23, substr("ZXCV", int((f - 1) / 24) % 4 + 1, 1) }' >keys7.txt
# Seed 99, two keys at once for 21 of every 37 frames, 12,000 frames.
awk 'BEGIN { for (f = 1; f <= 12000; f += 37)
               print f "-" f + 20, substr("ZXCVZCXV", int((f - 1) / 37) % 8 + 1, 1) "," \
                 substr("VCXZ", int((f - 1) / 37) % 4 + 1, 1) }' >keys99.txt

"$sim" --data "$data" --seed 7 --keys keys7.txt --log g7.jsonl \
  --shot 600:g7-600.png --shot 3000:g7-3000.png --shot 9000:g7-9000.png \
  --shot 12000:g7-12000.png --shot 15000:g7-15000.png --shot 19000:g7-19000.png \
  --shot 19700:g7-19700.png --shot e1:g7-e1.png --shot e100:g7-e100.png \
  --shot e300:g7-e300.png >/dev/null
"$sim" --data "$data" --seed 99 --keys keys99.txt --frames 12000 --log g99.jsonl \
  --shot 2000:g99-2000.png --shot 8000:g99-8000.png --shot 12000:g99-12000.png >/dev/null
# No key at all: the soldiers' arrows and the music as mixed.
"$sim" --data "$data" --seed 1 --frames 3000 --log g1.jsonl --wav g1.wav \
  --shot 1:g1-1.png --shot 3000:g1-3000.png >/dev/null

grep -q '"epitaph":300' g7.jsonl || { echo "seed 7 never reached epitaph frame 300" >&2; exit 1; }
# A record in the brute's states (7 to 11) opens an element of the enemy lists.
grep -Eq '(\[|\],)\[(7|8|9|10|11),' g7.jsonl || { echo "seed 7 never saw the brute" >&2; exit 1; }

sha256sum g7* g99* g1* | sort -k2 >actual.txt
if [ "${3:-}" = "--print" ]; then
  cat actual.txt
  exit 0
fi
printf '%s' "${expected#$'\n'}" >expected.txt
if ! diff expected.txt actual.txt >&2; then
  echo "play changed: the files above differ from the kept digests" >&2
  exit 1
fi
echo "identical: $(wc -l <actual.txt) files"
