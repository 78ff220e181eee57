/*
 * Loads the demo data after setting the session variable @chave, then checks two things. The
 * pending-order search must list 31 orders, put 1040 first and leave out 2001 and 2008.
 * LoginCheck, given the same key, must admit DEMO and CAIXA and refuse BLOQUEADO.
 */
#include "app/pedidospendentes.h"
#include "login/logincheck.h"
#include "support/dbfixture.h"

using namespace ravelo;
using ravelo::test::DbTest;

namespace {

// The demo shop the README's first command opens.
class DemoTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The same value is passed to LoginCheck below.
        exec("SET @chave = '4821'");
        loadDemo();
    }
};

TEST_F(DemoTest, ListsThePendingOrdersAndAdmitsTheReadmeUser)
{
    Query qryParamentro(conn());
    qryParamentro.add("select * from paramgerais");
    Query qryLista(conn());
    ASSERT_EQ(PedidosPendentes::pesquisar(qryParamentro, qryLista), PedidosPendentes::Result::Listed);
    EXPECT_EQ(qryLista.recordCount(), 31);
    EXPECT_EQ(qryLista.fieldByName("numped").asInteger(), 1040); // the showcase order first
    // locate returns false when no listed row carries that number.
    EXPECT_FALSE(qryLista.locate("numped", "2001")); // none of the excluded ones
    EXPECT_FALSE(qryLista.locate("numped", "2008"));

    LoginCheck login(conn(), "4821");
    EXPECT_EQ(login.check("DEMO", "demo").result, LoginCheck::Result::Admitted);
    EXPECT_EQ(login.check("CAIXA", "caixa1").result, LoginCheck::Result::Admitted);
    EXPECT_EQ(login.check("BLOQUEADO", "bloq").result, LoginCheck::Result::Refused);
}

} // namespace
