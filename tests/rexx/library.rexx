/* ooRexx's own way to load the package: ::requires 'qavfunc' LIBRARY, and
   no RxFuncAdd. Every function of the function table is a routine of the
   program with the answers and errors of the classic form, and nothing is
   left registered in the rxapi daemon. Under ooRexx only. */
passed = 0; failed = 0
parse source . . self
s = 'abc'
call eq 'QAV_MD5', QAV_MD5(s), '900150983cd24fb0d6963f7d28e17f72'
call eq 'VADovi3', VADovi3(s), '900150983cd24fb0d6963f7d28e17f72'
call eq 'QAV_MD4', QAV_MD4(s), 'a448017aaf21d8525fc10ae87aa6729d'
call eq 'QAV_SHA', QAV_SHA(s), 'A9993E36 4706816A BA3E2571 7850C26C 9CD0D89D'
call eq 'QAV_SHA256', QAV_SHA256(s), 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad'
call eq 'QAV_SHA512', right(QAV_SHA512(s), 8), 'a54ca49f'
call eq 'QAVDigest', QAVDigest(s, 'SHA-384', 'hex'), QAVDigest(s, 'sha384')
call eq 'QAVDigest base64', QAVDigest(s, 'SHA256', 'base64'), 'ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='
call eq 'QAVFileDigest', QAVFileDigest(self, 'SHA256'), QAVDigest(charin(self, 1, chars(self)), 'SHA256')
call eq 'QAVFileDigest reason', QAVFileDigest('/nonexistent/x', 'MD5', 'why') '['why']', ' [No such file or directory]'
ctx = QAVDigestUpdate(QAVDigestInit('BLAKE3'), s)
call eq 'QAVDigestInit, Update, Final', QAVDigestFinal(ctx), QAVDigest(s, 'BLAKE3')
call eq 'QAVHmac', QAVHmac('key', 'data', 'SHA256', 'hex'), '5031fe3d989c6d1537a013fa6e739da23463fdaec3b70137d828e36ace221bd0'
call eq 'QAVHmacInit', QAVDigestFinal(QAVDigestUpdate(QAVHmacInit('key', 'SHA256'), 'data'), 'hex'),,
        QAVHmac('key', 'data', 'SHA256', 'hex')
l.0 = 2; l.1 = self; l.2 = '/nonexistent/x'
call eq 'QAVDigestFiles', QAVDigestFiles('l.', 'sums.', 'SHA256', 'why.'), 1
call eq 'its sums', sums.0 sums.1 '['sums.2']' why.2, 2 QAVFileDigest(self, 'SHA256') '[] No such file or directory'
call eq 'QAVWrite', QAVWrite('', 'stdout', 'why') '['why']', '0 []'
/* Refusals are the classic form's: error 40 with the package's code behind it. */
call eq 'unknown algorithm', errorof("QAVDigest('abc', 'MD2')"), 40
call eq 'not a context', errorof("QAVDigestFinal('abc')"), 40
call eq 'no arguments', errorof("QAV_MD5()"), 40
call eq 'bad stream', errorof("QAVWrite('x', 'stdin')"), 40
/* Nothing in the registry, as another process sees it: its status is
   the count of the two names not found there. */
address system 'rexx -e "exit RxFuncQuery(''QAV_MD5'') + RxFuncQuery(''QAVLoadFuncs'')"'
call eq 'nothing registered', rc, 2
say passed 'passed,' failed 'failed'
exit failed > 0

errorof: procedure
  signal on syntax name caught
  interpret 'x =' arg(1)
  return 0
caught:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['got'], want ['want']'
  end
  return

::requires 'qavfunc' LIBRARY
