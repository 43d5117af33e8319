/* Every form of every algorithm's digest and HMAC of one file, a line
   each, for forms_test.sh to set against openssl and python:
   ALGORITHM FORM VALUE, where binary values are shown as c2x. */
parse arg file algs
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
data = charin(file, 1, chars(file))
call stream file, 'c', 'close'
forms = 'hex HEX base64 base64url binary'
do i = 1 to words(algs)
  a = word(algs, i)
  do j = 1 to words(forms)
    f = word(forms, j)
    d = QAVFileDigest(file, a, , f)
    if QAVDigest(data, a, f) \== d then say 'FAIL: QAVDigest and QAVFileDigest differ for' a f
    /* SHAKE and the checksums have no HMAC. */
    if left(a, 5) == 'SHAKE' | wordpos(a, 'CRC CRC32B BSD SYSV') > 0 then h = ''
    else h = QAVHmac('key', data, a, f)
    if f == 'binary' then do
      d = c2x(d); h = c2x(h)
    end
    say a 'digest' f d
    if h \== '' then say a 'hmac' f h
  end
end
