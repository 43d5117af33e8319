/* Several ooRexx activities at once, each calling the digest, file and
   incremental functions over and over; every answer is checked. The
   argument is the rounds each activity does. ooRexx only: Regina runs one
   activity per program. */
parse version v
if pos('ooRexx', v) = 0 then do
  say 'FAIL: an ooRexx program, run by' v
  exit 1
end
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
failed = 0

/* Known digests first: the answers of one activity are right. */
t = .table~new
t['abc'] = '900150983cd24fb0d6963f7d28e17f72 a448017aaf21d8525fc10ae87aa6729d A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D'
t[''] = 'd41d8cd98f00b204e9800998ecf8427e 31d6cfe0d16ae931b73c59d7e0c089c0'
t['message digest'] = 'f96b697d7cb7938d525a2f31aaf161d0 d9130a8164549fe818874806e1c7014b C12252CE DA8BE899 4D5FA029 0A47231C 1D16AAE3'
do s over t~allIndexes
  got = QAV_MD5(s) QAV_MD4(s)
  if s \== '' then got = got QAV_SHA(s)
  if got \== t[s] then call fail 'single activity, "'s'": got' got
end

/* Inputs of many lengths and their digests, computed by one activity:
   the concurrent answers must equal them. Most are long enough that the
   activities spend their time in the package, at the same time. */
inputs = .array~new
do i = 1 to 24
  inputs~append(copies(d2c(i * 7 // 256), i * i * 499 // 300007 + 1) || xrange('00'x, d2c(i * 10)))
end
inputs~append(copies('a', 1000000))
want = .array~new
do s over inputs
  want~append(.array~of(QAV_MD5(s), QAV_MD4(s), QAV_SHA(s)))
end

/* Files, the largest past the size that QAVFileDigest reads ahead on a
   thread of its own. */
dir = value('TMPDIR', , 'ENVIRONMENT')
if dir == '' then dir = '/tmp'
files = .array~new
do i = 1 to 3
  f = dir'/qav-threads-'SysQueryProcess('PID')'-'i
  data = left(copies(inputs[i * 5], 1600000 % length(inputs[i * 5]) + 1), i * i * 170000)
  call charout f, data
  call stream f, 'c', 'close'
  files~append(.array~of(f, QAV_MD5(data), QAV_SHA(data)))
end

activities = 8
parse arg rounds .
if rounds = '' then rounds = 500
pending = .array~new
do a = 1 to activities
  m = .Message~new(.Worker~new, 'RUN', 'I', a, rounds, inputs, want, files)
  m~start
  pending~append(m)
end
calls = 0
do m over pending
  parse value m~result with bad made
  failed = failed + bad
  calls = calls + made
end
do f over files
  call SysFileDelete f[1]
end

call QAVDropFuncs
say activities 'activities,' calls 'calls,' failed 'wrong'
exit failed > 0

fail: procedure expose failed
  say 'FAIL:' arg(1)
  failed = failed + 1
  return

::class Worker
/* One activity's calls: the digests of every input by each function, the
   incremental ones in pieces, and the files. Answers "wrong calls". */
::method run
  use arg me, rounds, inputs, want, files
  bad = 0
  calls = 0
  signal on syntax name broken
  do r = 1 to rounds
    k = (me * 7 + r * 13) // inputs~items + 1
    s = inputs[k]
    w = want[k]
    way = (me + r) // 4
    select
      when way = 0 then do
        got = .array~of(VADovi3(s), QAV_MD4(s), QAV_SHA(s))
        calls = calls + 3
      end
      when way < 3 then do
        got = .array~of(QAV_MD5(s), QAV_MD4(s), QAV_SHA(s))
        calls = calls + 3
      end
      otherwise do
        /* The same input in pieces of a size of this activity's own. */
        got = .array~new
        n = me * 5 + r
        if length(s) > 2000 then n = length(s) % (me + 3) + r
        do alg over .array~of('MD5', 'MD4', 'SHA1')
          ctx = QAVDigestInit(alg)
          do at = 1 to length(s) by n
            ctx = QAVDigestUpdate(ctx, substr(s, at, min(n, length(s) - at + 1)))
          end
          got~append(QAVDigestFinal(ctx))
          calls = calls + 2 + (length(s) + n - 1) % n
        end
      end
    end
    do i = 1 to 3
      if got[i] \== w[i] then do
        bad = bad + 1
        say 'FAIL: activity' me 'round' r 'input' k 'function' i': got' got[i]', want' w[i]
      end
    end
    /* A file, and a missing one with its reason in this activity's variable. */
    f = files[(me + r) // files~items + 1]
    why = 'stale'
    got = QAVFileDigest(f[1], 'MD5', 'why') QAVFileDigest(f[1], 'SHA', 'why')
    if got \== f[2] f[3] | why \== '' then do
      bad = bad + 1
      say 'FAIL: activity' me 'file' f[1]': got' got '['why']'
    end
    got = QAVFileDigest(f[1]'.missing.'me, 'MD4', 'why')
    if got \== '' | why \== 'No such file or directory' then do
      bad = bad + 1
      say 'FAIL: activity' me 'missing file: got' got '['why']'
    end
    calls = calls + 3
  end
  return bad calls
broken:
  say 'FAIL: activity' me 'round' r': error' condition('o')~code condition('o')~message
  return bad + 1 calls
