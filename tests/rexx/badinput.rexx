/* Bad input from a REXX program: a correct result or a clean error 40,
   and the interpreter goes on with the script afterwards. */
options NOEXT_COMMANDS_AS_FUNCS
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
abc = '900150983cd24fb0d6963f7d28e17f72'

/* 100 arguments: all but the first are ignored. */
call100 = 'x = QAV_MD5(''abc'''copies(', ''y''', 99)')'
interpret call100
call eq '100 arguments', x, abc
interpret 'x = QAV_SHA(''abc'''copies(', 1', 99)')'
call eq '100 arguments to QAV_SHA', x, 'A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D'

/* An omitted first argument followed by given ones. */
call eq 'omitted first, MD5', QAV_MD5(, 'abc'), 'd41d8cd98f00b204e9800998ecf8427e'
call eq 'omitted first, MD4', QAV_MD4(, 'abc', 'def'), '31d6cfe0d16ae931b73c59d7e0c089c0'
call eq 'omitted first, SHA gives 40', errorof("QAV_SHA(, 'abc')"), 40
call eq 'omitted first, loader gives 40', errorof("QAVLoadFuncs(, 'x')"), 40

/* HMAC and the forms: missing key or data, an unknown form or one in
   mixed case, and binary results with NULs, whole. */
call eq 'QAVHmac without data gives 40', errorof("QAVHmac('key')"), 40
call eq 'QAVHmac without key gives 40', errorof("QAVHmac(, 'data')"), 40
call eq 'QAVHmacInit without key gives 40', errorof("QAVHmacInit()"), 40
call eq 'QAVHmac of no algorithm gives 40', errorof("QAVHmac('k', 'd', 'MD6')"), 40
call eq 'form Hex gives 40', errorof("QAVDigest('abc', 'MD5', 'Hex')"), 40
call eq 'unknown form gives 40', errorof("QAVDigestFinal(QAVDigestInit(), 'base32')"), 40
call eq 'empty key and data', QAVHmac('', '', 'SHA256', 'hex'),,
        'b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad'
call eq 'NULs in key and data', c2x(QAVHmac('00'x, '0000'x, 'MD5', 'binary')),,
        translate(QAVHmac('00'x, '0000'x, 'MD5', 'hex'), 'ABCDEF', 'abcdef')
call eq 'binary length', length(QAVDigest('abc', 'SHA512', 'BINARY')), 64

/* Every byte value, NUL included, in every position of a block. */
all = xrange('00'x, 'ff'x)
call eq 'all bytes, MD4', QAV_MD4(all), '298a05bc506e1ecd5a47fd41f874f1d2'
call eq 'NUL only', QAV_MD5('00'x), '93b885adfe0da089cdf634904fd59f71'
call eq 'NULs', QAV_SHA(copies('00'x, 64)), 'C8D7D0EF 0EEDFA82 D2EA1AA5 92845B9A 6D4B02B7'
call eq 'high bytes', QAV_MD5('ff'x), '00594fd4f42ba43fc1ca0427a0576295'

/* QAV_SHA with an empty string, caught, and the script goes on. */
signal on syntax name shaempty
x = QAV_SHA('')
call eq 'QAV_SHA("") raised no error', 0, 1
signal afterempty
shaempty:
  call eq 'QAV_SHA("") gives 40', rc, 40
afterempty:
signal off syntax
call eq 'still running after the error', QAV_MD5('abc'), abc

/* A 300 MB string. */
parse arg big .
if big = '' then big = 300000000
s = copies('a', big)
call eq 'big length' length(s), length(QAV_MD5(s)) length(QAV_MD4(s)) length(QAV_SHA(s)), '32 32 44'
if big = 300000000 then
  call eq 'big MD5', QAV_MD5(s), 'e08ae11edde36bff796bc12bfb4ac9fb'
drop s

call QAVDropFuncs
say passed 'passed,' failed 'failed'
exit failed > 0

errorof: procedure
  signal on syntax name raised
  interpret 'x =' arg(1)
  return 0
raised:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got "'got'", want "'want'"'
  end
  return
