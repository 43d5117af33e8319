// QAVHmac(key, data [, algorithm [, form]]): the HMAC of data under key.
#include "qaventry.h"
#include "digest/qavhmac.h"

QAV_ENTRY(QAVHmac)
{
    using namespace qav;
    const std::uint8_t *key, *data;
    std::size_t kn, n;
    if (!bytes_arg(argc, argv, 0, key, kn) || !bytes_arg(argc, argv, 1, data, n))
        return RC_NOARGS;
    std::size_t length;
    const Algorithm* algo = algorithm_arg(argc, argv, 2, length);
    if (!hmac_allows(algo, length))
        return RC_ALGORITHM;
    Form form;
    if (!form_arg(argc, argv, 3, form))
        return RC_FORM;
    std::uint8_t mac[MAX_OUT];
    hmac(*algo, key, kn, data, n, mac, length);
    return hand_back_digest(*algo, form, mac, length, result);
}
