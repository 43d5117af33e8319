/* The ooRexx class .QAVDigest: the digest of pieces as of the whole, in
   every form; a copy that goes on apart; HMAC and keyed modes; the name
   of the algorithm; ooRexx's own errors with the package's message. Under
   ooRexx only, with REXX_PATH reaching the checkout's qavdigest.cls. */
passed = 0; failed = 0
msg = copies(xrange('00'x, 'ff'x), 40)
do alg over 'MD5', 'SHA', 'SHA-256', 'SHA3-512', 'SHAKE128-2048', 'BLAKE2b-256', 'BLAKE3', 'CRC', 'SM3'
  d = .QAVDigest~new(alg)
  do at = 1 to length(msg) by 1000
    d~update(substr(msg, at, min(1000, length(msg) - at + 1)))
  end
  call eq alg, d~digest, QAVDigest(msg, alg)
  do form over 'hex', 'HEX', 'base64', 'base64url', 'binary'
    call eq alg form, d~digest(form), QAVDigest(msg, alg, form)
  end
end
/* A digest goes on after it is read, and a copy goes on apart. */
d = .QAVDigest~new('SHA256')
d~update('ab')
e = d~copy
d~update('c')
e~update('d')
call eq 'read, then more', d~digest, QAVDigest('abc', 'SHA256')
call eq 'the copy apart', e~digest, QAVDigest('abd', 'SHA256')
d~update('d')
call eq 'read twice', d~digest, QAVDigest('abcd', 'SHA256')
call eq 'nothing at all', .QAVDigest~new('SHA')~digest, QAVDigest('', 'SHA')
call eq 'MD5 by default', .QAVDigest~new~digest, QAV_MD5('')
/* HMAC, and the keyed modes of BLAKE2 and BLAKE3. */
do alg over 'SHA256', 'SHA3-256', 'BLAKE2s', 'BLAKE3', 'BLAKE3-512'
  m = .QAVDigest~hmac('key', alg)
  m~update('da'); m~update('ta')
  call eq 'hmac' alg, m~digest('hex'), QAVHmac('key', 'data', alg, 'hex')
end
call eq 'algorithm', .QAVDigest~new('sha-256')~algorithm, 'SHA256'
call eq 'algorithm with a length', .QAVDigest~new('blake2b-256')~algorithm, 'BLAKE2b-256'
call eq 'string', .QAVDigest~new('MD4')~string, 'a QAVDigest of MD4'
/* Errors: 93.900 with the package's message; ooRexx's own 88.901 for no piece. */
call eq 'no such algorithm', errorof(".QAVDigest~new('MD2')"), '93.900 QAVDigest: no such algorithm: MD2.'
call eq 'no HMAC', errorof(".QAVDigest~hmac('k', 'SHAKE128')"), '93.900 QAVDigest: no HMAC of SHAKE128.'
call eq 'no such form', errorof(".QAVDigest~new~digest('hax')"), '93.900 QAVDigest: no such form: hax.'
call eq 'no piece', word(errorof(".QAVDigest~new~update"), 1), '88.901'
say passed 'passed,' failed 'failed'
exit failed > 0

errorof: procedure
  signal on syntax name caught
  interpret 'x =' arg(1)
  return 0
caught:
  c = condition('o')
  return c~code c~message

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['c2x(left(got, 40))'], want ['c2x(left(want, 40))']'
  end
  return

::requires 'qavdigest.cls'
